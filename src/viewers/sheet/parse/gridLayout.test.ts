import { describe, expect, it } from "vitest";

import {
  canvasMeasure,
  columnLetters,
  columnRange,
  columnWidths,
  gridLayout,
  measuredText,
  rowKeyModulus,
  rowNumberWidth,
  rowRange,
} from "./gridLayout";
import { SheetBuilder } from "./sheetBuilder";

describe("columnLetters", () => {
  // [index, letters]
  it.each([
    [0, "A"],
    [25, "Z"],
    [26, "AA"],
    [27, "AB"],
    [701, "ZZ"],
    [702, "AAA"],
    [16383, "XFD"],
  ])("%i is %s", (index, letters) => expect(columnLetters(index)).toBe(letters));
});

function sheet(rows: string[][], header = false) {
  const b = new SheetBuilder();
  for (const row of rows) {
    for (const t of row) b.cell(t);
    b.endRow();
  }
  return b.done("T", header);
}

describe("column widths", () => {
  const perChar = (text: string, weight: number) => text.length * (weight === 600 ? 8 : 7);

  it("measures up to a line break, digits as zeros, held between 64 and 360", () => {
    expect(measuredText("12:45\nsecond line")).toBe("00:00");
    expect(measuredText("x".repeat(100)).length).toBe(80);
    const s = sheet([["Name", "n"], ["a much longer cell text here\nand more", "7"], ["z".repeat(90)]], true);
    // header at weight 600: 4 × 8 + 16 = 48 → 64; row 1: 28 × 7 + 16 = 212; row 2 caps at 360
    expect(columnWidths(s, perChar)).toEqual([360, 64]);
    expect(columnWidths(sheet([["a".repeat(20)]]), perChar)).toEqual([156]);
  });

  it("measures on a canvas with tabular figures added, or 7 pixels a character without one", () => {
    const fonts: string[] = [];
    const context = {
      set font(value: string) {
        fonts.push(value);
      },
      measureText: (text: string) => ({ width: text.length * 6 }),
    } as unknown as CanvasRenderingContext2D;
    const measure = canvasMeasure(context, "Inter", 0.5);
    expect(measure("00-00", 400)).toBe(32);
    expect(measure("ab", 600)).toBe(12);
    expect(fonts).toEqual(["400 13px Inter", "600 13px Inter"]);
    expect(canvasMeasure(null, "Inter")("abcd", 400)).toBe(28);
  });

  it("measures only the first 200 rows", () => {
    const rows = Array.from({ length: 300 }, (_, i) => [i === 250 ? "w".repeat(40) : "a"]);
    expect(columnWidths(sheet(rows), perChar)).toEqual([64]);
  });
});

describe("grid layout", () => {
  it("fills the width with filler columns and the height with numbered rows", () => {
    const layout = gridLayout({ rows: 0, header: false }, [], 1, 500, 300);
    expect(layout.rowNumberWidth).toBe(35);
    expect(layout.offsets.at(-1)).toBeGreaterThanOrEqual(500 - 35);
    expect(layout.offsets[1]).toBe(64);
    expect(layout.bodyRows).toBe(Math.ceil((300 - 22) / 22));
  });

  it("doubles row height and filler width at zoom 2", () => {
    const layout = gridLayout({ rows: 3, header: true }, [100], 2, 800, 400);
    expect(layout.rowHeight).toBe(44);
    expect(layout.headHeight).toBe(88);
    expect(layout.offsets[1]).toBe(200);
    expect(layout.offsets[2]! - layout.offsets[1]!).toBe(128);
  });

  it("counts body rows without the header row", () => {
    const layout = gridLayout({ rows: 1001, header: true }, [80], 1, 400, 200);
    expect(layout.bodyRows).toBe(1000);
    expect(layout.height).toBe(44 + 1000 * 22);
    expect(rowNumberWidth(1001, 1)).toBe(Math.round(4 * 7.5 + 20));
  });

  it("draws the visible rows and columns with their margins", () => {
    const layout = gridLayout({ rows: 100000, header: false }, new Array(50).fill(100), 1, 600, 440);
    expect(rowRange(layout, 0, 440)).toEqual({ from: 0, to: 28 });
    expect(rowRange(layout, 22 * 1000, 440)).toEqual({ from: 992, to: 1028 });
    expect(rowRange(layout, 22 * 99990, 440)).toEqual({ from: 99982, to: 100000 });
    // Offsets are multiples of 100; the area shows 600 − 45 pixels of columns.
    expect(columnRange(layout, 0, 600)).toEqual({ from: 0, to: 8 });
    expect(columnRange(layout, 2000, 600)).toEqual({ from: 18, to: 28 });
    expect(columnRange(layout, 4600, 600)).toEqual({ from: 44, to: 50 });
  });

  // [rows drawn, modulus]
  it.each([
    [10, 64],
    [64, 64],
    [65, 128],
    [300, 512],
  ])("keys %i drawn rows modulo %i", (drawn, k) => expect(rowKeyModulus(drawn)).toBe(k));
});
