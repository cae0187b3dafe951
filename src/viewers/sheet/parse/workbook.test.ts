import * as XLSX from "xlsx";
import { describe, expect, it } from "vitest";

import { deflatedRun, zipOf } from "../../../formats/testing/zipWriter";
import { readWorkbook } from "./workbook";
import { cellKind, cellText, rowCells } from "./sheetBuilder";
import type { SheetRecord } from "./sheetBuilder";

type Hidden = 0 | 1 | 2;

/** An .xlsx (or other type) made by the workbook reader itself. */
function book(sheets: [string, unknown[][], Hidden?][], bookType: XLSX.BookType = "xlsx"): Uint8Array {
  const wb = XLSX.utils.book_new();
  for (const [name, rows] of sheets) XLSX.utils.book_append_sheet(wb, XLSX.utils.aoa_to_sheet(rows), name);
  wb.Workbook = { Sheets: sheets.map(([name, , hidden]) => ({ name, Hidden: hidden ?? 0 })) };
  return new Uint8Array(XLSX.write(wb, { type: "array", bookType }) as ArrayBuffer);
}

const rowsOf = (s: SheetRecord) =>
  Array.from({ length: s.rows }, (_, r) => Array.from({ length: rowCells(s, r) }, (_, c) => cellText(s, r, c)));

describe("workbooks", () => {
  it("refuses a package part that unpacks past its listed size before the reader unpacks it", () => {
    const bomb = zipOf([
      { name: "xl/worksheets/sheet1.xml", method: 8, data: deflatedRun(300 * 1024 * 1024), size: 10 },
    ]);
    expect(() => readWorkbook(XLSX, bomb)).toThrow("This entry is damaged: it unpacks to more than its listed size.");
  });

  it("shows visible sheets only, or every sheet when all are hidden", () => {
    const three = book([["One", [["a"]]], ["Two", [["b"]], 1], ["Three", [["c"]], 2]]);
    expect(readWorkbook(XLSX, three).map((s) => s.name)).toEqual(["One"]);
    const hidden = book([["A", [["a"]], 1], ["B", [["b"]], 2]]);
    expect(readWorkbook(XLSX, hidden).map((s) => s.name)).toEqual(["A", "B"]);
  });

  it.each(["xlsx", "ods", "biff8"] as const)("keeps cell addresses, texts and kinds (%s)", (type) => {
    const wb = XLSX.utils.book_new();
    const rows: unknown[][] = [[1.5, true, "x"], [new Date(Date.UTC(2024, 2, 1)), { t: "e", v: 7 }]];
    const ws = XLSX.utils.aoa_to_sheet(rows, { origin: "C5", cellDates: true } as XLSX.AOA2SheetOpts);
    XLSX.utils.book_append_sheet(wb, ws, "Data");
    const bytes = new Uint8Array(XLSX.write(wb, { type: "array", bookType: type }) as ArrayBuffer);
    const [s] = readWorkbook(XLSX, bytes);
    expect(s).toMatchObject({ name: "Data", header: false, rows: 6, cols: 5 });
    expect(rowsOf(s!).slice(0, 4)).toEqual([[], [], [], []]);
    expect(rowsOf(s!)[4]).toEqual(["", "", "1.5", "TRUE", "x"]);
    expect([cellKind(s!, 4, 2), cellKind(s!, 4, 3), cellKind(s!, 4, 4), cellKind(s!, 4, 0)]).toEqual([1, 2, 0, 0]);
    // The date shows its formatted text, right-aligned; the error its text, centred.
    expect(cellText(s!, 5, 2)).toMatch(/2024|24/);
    expect(cellKind(s!, 5, 2)).toBe(1);
    // The reader's own OpenDocument writer leaves error cells out.
    if (type !== "ods") expect([cellText(s!, 5, 3), cellKind(s!, 5, 3)]).toEqual(["#DIV/0!", 2]);
  });

  it("fails on bytes that are no workbook", () => {
    expect(() => readWorkbook(XLSX, new Uint8Array([0x50, 0x4b, 3, 4, 0, 0, 0]))).toThrow();
  });
});
