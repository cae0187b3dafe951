import { describe, expect, it } from "vitest";

import { ColumnMeasurer, columnWidths } from "./columnMeasure";
import { SheetBuilder, cellText, rowCells } from "./sheetBuilder";
import type { SheetRecord } from "./sheetBuilder";

function sheet(rows: string[][], header: boolean): SheetRecord {
  const b = new SheetBuilder();
  for (const row of rows) {
    for (const t of row) b.cell(t);
    b.endRow();
  }
  return b.done("T", header);
}

/** A measure that is not additive over characters, so no shortcut can guess it; counts its calls. */
function fakeMeasure() {
  const calls: string[] = [];
  const measure = (text: string, weight: number) => {
    calls.push(`${weight}:${text}`);
    let w = 0;
    for (let i = 0; i < text.length; i++) w += 3 + ((text.charCodeAt(i) * (i + 7)) % 11) * 0.73;
    return weight === 600 ? w * 1.1 + 0.4 : w;
  };
  return { measure, calls };
}

/** Widths by the plain rule: every non-empty cell of the first 200 rows, one pass. */
function reference(s: SheetRecord): number[] {
  const { measure } = fakeMeasure();
  const widest = new Array<number>(s.cols).fill(0);
  for (let r = 0; r < Math.min(s.rows, 200); r++) {
    for (let c = 0; c < Math.min(rowCells(s, r), s.cols); c++) {
      let text = cellText(s, r, c);
      if (text === "") continue;
      text = text.slice(0, 80).split(/[\r\n]/)[0]!.replace(/[0-9]/g, "0");
      widest[c] = Math.max(widest[c]!, measure(text, s.header && r === 0 ? 600 : 400));
    }
  }
  return widest.map((w) => Math.min(360, Math.max(64, Math.ceil(w + 16))));
}

function seeded(seed: number) {
  let x = seed;
  return () => {
    x = (x * 1103515245 + 12345) % 2147483648;
    return x / 2147483648;
  };
}

/** A table of `rows` rows with up to `cols` cells each: words, numbers, empties, long texts. */
function randomRows(seed: number, rows: number, cols: number): string[][] {
  const next = seeded(seed);
  const words = ["alpha", "beta", "gamma", "delta", "x", "W", "ii", "Mmmm"];
  return Array.from({ length: rows }, () =>
    Array.from({ length: Math.floor(next() * (cols + 1)) }, () => {
      const pick = next();
      if (pick < 0.2) return "";
      if (pick < 0.5) return String(Math.floor(next() * 10 ** Math.floor(next() * 7)));
      if (pick < 0.9) return words[Math.floor(next() * words.length)]!.repeat(1 + Math.floor(next() * 4));
      return "long text ".repeat(12);
    }),
  );
}

// [name, rows, header]
const cases: [string, string[][], boolean][] = [
  ["no rows", [], false],
  ["repeated texts", Array.from({ length: 50 }, () => ["same", "12", "same"]), true],
  ["digits measured as zeros share a width", [["1"], ["9"], ["123"], ["999"]], false],
  ["one wide row", [Array.from({ length: 500 }, (_, i) => `field ${i}`)], true],
  ["short rows under a wide one", [Array.from({ length: 40 }, () => "w"), ["a"], [], ["b", "", "c"], ["d"]], false],
  ["empty cells inside rows", [["", "", "x"], ["", "y"], ["z"]], false],
  ["line breaks and long texts", [["first\nsecond", "a".repeat(200)], ["tab\tthen\r\nmore", "b"]], true],
  ["a column full at once, then more cells", [["W".repeat(80), "s"], ["x", "W".repeat(80)], ["y", "t"]], false],
  ["rows past 200 are not measured", Array.from({ length: 260 }, (_, i) => [i < 200 ? "a" : "W".repeat(60)]), false],
  ["mixed, with header", randomRows(7, 240, 30), true],
  ["mixed, without header", randomRows(11, 120, 60), false],
];

describe("column widths measured column by column", () => {
  it.each(cases)("%s: in one go, as one pass gives them", (_name, rows, header) => {
    const s = sheet(rows, header);
    expect(columnWidths(s, fakeMeasure().measure)).toEqual(reference(s));
  });

  it.each(cases)("%s: in slices, the view first, as one pass gives them", (_name, rows, header) => {
    const s = sheet(rows, header);
    const measurer = new ColumnMeasurer(s, fakeMeasure().measure);
    const next = seeded(rows.length + 1);
    for (let slice = 0; !measurer.complete; slice++) {
      expect(slice).toBeLessThan(10000);
      const from = Math.floor(next() * s.cols);
      const to = from + Math.floor(next() * 6);
      let budget = 1 + Math.floor(next() * 4);
      measurer.run(from, to, () => --budget > 0);
      // the view's first columns are measured before any other
      for (let c = from; c < Math.min(to, from + 1, s.cols); c++) expect(measurer.isMeasured(c)).toBe(true);
    }
    expect(measurer.widths).toEqual(reference(s));
  });

  it("measures a repeated text once per weight", () => {
    const { measure, calls } = fakeMeasure();
    const rows = [["Name", "Name"], ...Array.from({ length: 30 }, (_, i) => ["Name", String(i % 10)])];
    columnWidths(sheet(rows, true), measure);
    expect(calls.sort()).toEqual(["400:0", "400:Name", "600:Name"]);
  });

  it("stops measuring a column once it is at the widest", () => {
    const { measure, calls } = fakeMeasure();
    columnWidths(sheet([["W".repeat(80)], ...Array.from({ length: 20 }, (_, i) => [`row ${i} text`])], false), measure);
    expect(calls).toEqual([`400:${"W".repeat(80)}`]);
  });
});
