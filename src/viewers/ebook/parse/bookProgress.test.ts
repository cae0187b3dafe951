import { describe, expect, it } from "vitest";

import { bookFraction, entryInEffect, flattenToc, groupToc, sectionSizes } from "./bookProgress";

describe("progress", () => {
  it("weighs sections by size, leaving out non-linear ones", () => {
    const sizes = sectionSizes([{ size: 100 }, { size: 50, linear: "no" }, { size: 300 }, {}]);
    expect(sizes).toEqual([100, 0, 300, 0]);
    expect(bookFraction(sizes, 0, 0, 0.5)).toBeCloseTo(50 / 400);
    expect(bookFraction(sizes, 2, 0.5, 0.5)).toBe(1);
  });

  // [sizes, index, fraction, page size, expected]
  it.each([
    [[0, 0, 0, 0], 1, 0, 0.5, 0.375],
    [[0, 0], 1, 0.5, 0.5, 1],
    [[100], 0, Number.NaN, Number.NaN, 1],
    [[], 0, 0, 1, 0],
  ])("never answers NaN: sizes %j at %i", (sizes, index, fraction, size, expected) => {
    const value = bookFraction(sizes, index, fraction, size);
    expect(Number.isNaN(value)).toBe(false);
    expect(value).toBeCloseTo(expected);
  });
});

describe("chapter in effect", () => {
  const toc = flattenToc([
    { label: " Intro ", href: "a.xhtml" },
    { label: "Part", href: "b.xhtml#p", subitems: [{ label: "One", href: "b.xhtml#one" }, { label: "Two", href: "b.xhtml#two" }] },
    { label: "Unlinked" },
  ]);
  const sectionOf = (href: string) => ({ "a.xhtml": 0, "b.xhtml": 2 })[href.split("#")[0]!] ?? null;
  const groups = groupToc(toc, sectionOf, 4);

  it("numbers entries depth first and groups them by section", () => {
    expect(toc.map((e) => [e.id, e.label, e.depth])).toEqual([
      [0, "Intro", 0],
      [1, "Part", 0],
      [2, "One", 1],
      [3, "Two", 1],
      [4, "Unlinked", 0],
    ]);
    expect(groups.map((g) => g && [g.inherited, g.entries.map((e) => e.id)])).toEqual([
      [false, [0]],
      [true, [0]],
      [false, [1, 2, 3]],
      [true, [1, 2, 3]],
    ]);
  });

  it("takes the last entry reached, the one before the group, or the first without a range", () => {
    const reached = (ids: string[]) => (fragment: string) => ids.includes(fragment);
    expect(entryInEffect(groups[2]!, reached(["p", "one"]))).toBe(2);
    expect(entryInEffect(groups[2]!, reached([]))).toBe(0);
    expect(entryInEffect(groups[2]!, null)).toBe(1);
    expect(entryInEffect(groups[0]!, reached([]))).toBe(0);
    expect(entryInEffect(groups[3]!, reached([]))).toBe(3);
    expect(entryInEffect(null, null)).toBeNull();
  });
});
