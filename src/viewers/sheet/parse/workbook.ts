// Workbook sheets to records: one per visible sheet, formatted cell texts.
import type { CellObject, WorkBook, WorkSheet } from "xlsx";

import { isOfficeMedia, storedCopy } from "../../../formats/zipCopy";
import { CellKind, SheetBuilder, type SheetRecord } from "./sheetBuilder";

/** The part of the workbook reader this module uses. */
export interface WorkbookReader {
  read(data: Uint8Array, options: Record<string, unknown>): WorkBook;
}

/** Sheet names shown: the ones not hidden, or all when every sheet is hidden. */
export function visibleSheets(book: WorkBook): string[] {
  const props = book.Workbook?.Sheets ?? [];
  const shown = book.SheetNames.filter((name, i) => {
    const p = props.find((s) => s.name === name) ?? props[i];
    return !p?.Hidden;
  });
  return shown.length > 0 ? shown : book.SheetNames.slice();
}

export function cellTextOf(cell: CellObject | undefined): string {
  if (!cell) return "";
  if (typeof cell.w === "string") return cell.w;
  const v = cell.v;
  if (v === undefined || v === null) return "";
  if (typeof v === "boolean") return v ? "TRUE" : "FALSE";
  if (v instanceof Date) return v.toLocaleString();
  return String(v);
}

export function cellKindOf(cell: CellObject | undefined): number {
  switch (cell?.t) {
    case "n":
    case "d":
      return CellKind.Number;
    case "b":
    case "e":
      return CellKind.Centred;
    default:
      return CellKind.Text;
  }
}

/** A dense sheet: an array of rows, each an array of cells. */
type DenseSheet = WorkSheet & (CellObject[] | undefined)[];

export function sheetRecord(name: string, sheet: WorkSheet): SheetRecord {
  const rows = (Array.isArray(sheet) ? sheet : []) as DenseSheet;
  const b = new SheetBuilder();
  for (let r = 0; r < rows.length; r++) {
    const row = rows[r];
    if (row) {
      for (let c = 0; c < row.length; c++) {
        const cell = row[c];
        b.cell(cellTextOf(cell), cell ? cellKindOf(cell) : CellKind.Text);
      }
    }
    b.endRow();
  }
  return b.done(name, false);
}

/**
 * Every visible sheet of the workbook in `bytes`, in workbook order. A zip
 * package reaches the reader unpacked by the shared zip reader, as the
 * reader's own unpacking has no bound.
 */
export function readWorkbook(reader: WorkbookReader, bytes: Uint8Array): SheetRecord[] {
  const packed = bytes[0] === 0x50 && bytes[1] === 0x4b;
  const book = reader.read(packed ? storedCopy(bytes, { leaveOut: isOfficeMedia }) : bytes, {
    type: "array",
    dense: true,
    cellStyles: false,
    cellFormula: false,
    cellHTML: false,
  });
  return visibleSheets(book).map((name) => sheetRecord(name, book.Sheets[name] ?? ({} as WorkSheet)));
}
