import { describe, expect, it } from "vitest";

import { CellKind, SheetBuilder, cellKind, cellText, rowCells } from "./sheetBuilder";
import type { SheetRecord } from "./sheetBuilder";

/** Builds a record from rows of texts (kind 1 for texts that start with a digit). */
function build(rows: string[][], header = false): SheetRecord {
  const b = new SheetBuilder();
  for (const row of rows) {
    for (const text of row) b.cell(text, /^\d/.test(text) ? CellKind.Number : CellKind.Text);
    b.endRow();
  }
  return b.done("T", header);
}

const grid = (s: SheetRecord) =>
  Array.from({ length: s.rows }, (_, r) => Array.from({ length: rowCells(s, r) }, (_, c) => cellText(s, r, c)));

describe("SheetBuilder", () => {
  it("packs rows, dropping trailing empty cells and rows after the last filled one", () => {
    const s = build([["a", "1", "", ""], [], ["", ""], ["x", "", "y"], [""], []]);
    expect(s.rows).toBe(4);
    expect(s.cols).toBe(3);
    expect(grid(s)).toEqual([["a", "1"], [], [], ["x", "", "y"]]);
    expect(Array.from(s.rowStart)).toEqual([0, 2, 2, 2, 5]);
    expect(Array.from(s.cellEnd)).toEqual([1, 2, 3, 3, 4]);
    expect(s.text).toBe("a1xy");
    expect(Array.from(s.kind)).toEqual([0, 1, 0, 0, 0]);
    expect(s.header).toBe(false);
  });

  it("gives an empty record without rows, never with a header", () => {
    const s = build([[""], []], true);
    expect(s).toMatchObject({ rows: 0, cols: 0, header: false, text: "" });
    expect(Array.from(s.rowStart)).toEqual([0]);
    expect(s.cellEnd.length).toBe(0);
  });

  it("reads past a row's cells as empty text cells", () => {
    const s = build([["a"], ["b", "2"]], true);
    expect(s.header).toBe(true);
    expect([cellText(s, 0, 1), cellKind(s, 0, 1), cellText(s, 1, 1), cellKind(s, 1, 1)]).toEqual(["", 0, "2", 1]);
    expect([cellText(s, 9, 0), cellKind(s, 9, 0)]).toEqual(["", 0]);
  });

  it("keeps texts right across the pieces it joins on the way", () => {
    const rows = Array.from({ length: 70000 }, (_, i) => [`r${i}`, i % 3 === 0 ? "" : `${i}`]);
    const s = build(rows);
    expect(s.rows).toBe(70000);
    const read = (r: number) => Array.from({ length: rowCells(s, r) }, (_, c) => cellText(s, r, c));
    for (const r of [0, 1, 65535, 65536, 69999]) expect(read(r)).toEqual(rows[r]!.filter((t, c) => t || c === 0));
  });

  it("hands its arrays over in separate buffers", () => {
    const s = build([["a", "b"]]);
    const buffers = new Set([s.rowStart.buffer, s.cellEnd.buffer, s.kind.buffer]);
    expect(buffers.size).toBe(3);
  });
});
