import { describe, expect, it } from "vitest";

import { CHART_COLORS, bars, chartColors, pieSlices, plotScale } from "./chartGeometry";

/** The points a path moves, lines and arcs to, in order. */
function points(d: string): number[][] {
  const out: number[][] = [];
  for (const [, command, args] of d.matchAll(/([MLA])([^MLAZ]*)/g)) {
    const n = args!.trim().split(/\s+/).map(Number);
    out.push(command === "A" ? n.slice(5) : n);
  }
  return out;
}

describe("pieSlices", () => {
  it("gives 1, 1, 2 a quarter, a quarter and a half from twelve o'clock, clockwise", () => {
    const [a, b, c] = pieSlices([1, 1, 2]);
    // centre, start on the circle, arc radii, arc end
    expect(points(a!)).toEqual([[200, 150], [200, 10], [340, 150]]);
    expect(points(b!)).toEqual([[200, 150], [340, 150], [200, 290]]);
    expect(points(c!)).toEqual([[200, 150], [200, 290], [200, 10]]);
    expect(a).toContain("A 140 140 0 0 1");
    expect(c).toContain("A 140 140 0 0 1");
  });

  it("counts a negative value as nothing", () => {
    const slices = pieSlices([-5, 1, 1]);
    expect(points(slices[0]!)[1]).toEqual(points(slices[0]!)[2]);
    expect(points(slices[1]!)[2]).toEqual([200, 290]);
  });

  it.each([[[7]], [[0, 3, 0]], [[0, -2, 9]]])("draws the only non-zero value %j as a whole circle", (values) => {
    const full = pieSlices(values).find((d) => d.includes("A 140 140 0 1 1"))!;
    expect(full).toBeDefined();
    // two half arcs through the bottom, so the start and end of each differ
    expect(points(full)).toEqual([[200, 10], [200, 290], [200, 10]]);
  });

  it("marks a slice of more than half the circle as a large arc", () => {
    expect(pieSlices([3, 1])[0]).toContain("0 1 1");
  });
});

describe("bars", () => {
  it("puts two series of three values side by side, 0.35 slot wide, 0.15 slot in", () => {
    const list = bars([[1, 2, 3], [3, 2, 1]]);
    const slot = 120;
    expect(list).toHaveLength(6);
    expect(list[0]).toMatchObject({ series: 0, x: 20 + 0.15 * slot, width: 0.35 * slot });
    expect(list[3]).toMatchObject({ series: 1, x: 20 + 0.15 * slot + 0.35 * slot });
    expect(list[4]!.x).toBeCloseTo(20 + slot + 0.15 * slot + 0.35 * slot);
    // the tallest bar reaches the top of the plot from the zero line at its foot
    expect(list[2]).toMatchObject({ y: 20, height: 260 });
  });

  it("draws negative values downwards from a zero line at the top", () => {
    const scale = plotScale([[-1, -2]]);
    expect(scale.y(0)).toBe(20);
    const [a, b] = bars([[-1, -2]]);
    expect(a).toMatchObject({ y: 20, height: 130 });
    expect(b).toMatchObject({ y: 20, height: 260 });
  });

  it("survives series of zeros", () => {
    expect(bars([[0, 0]]).every((b) => Number.isFinite(b.y) && b.height === 0)).toBe(true);
  });
});

describe("chartColors", () => {
  it.each([
    // [colours of the chart, expected]
    [undefined, CHART_COLORS],
    [[], CHART_COLORS],
    [[undefined, ""], CHART_COLORS],
    [["#111", undefined, "#222"], ["#111", "#222"]],
  ])("%j gives %j", (colors, expected) => {
    expect(chartColors(colors)).toEqual(expected);
  });
});
