// Stored values (SQLite, Parquet) to cell texts and kinds.
import { CellKind } from "../../sheet/parse/sheetBuilder";

export interface Cell {
  text: string;
  kind: number;
}

const EMPTY: Cell = { text: "", kind: CellKind.Text };

export function jsonText(value: unknown): string {
  return JSON.stringify(value, (_key, v: unknown) => (typeof v === "bigint" ? v.toString() : v)) ?? "";
}

export function valueCell(value: unknown): Cell {
  if (value === null || value === undefined) return EMPTY;
  switch (typeof value) {
    case "string":
      return { text: value, kind: CellKind.Text };
    case "number":
    case "bigint":
      return { text: String(value), kind: CellKind.Number };
    case "boolean":
      return { text: value ? "true" : "false", kind: CellKind.Centred };
    case "object":
      if (value instanceof Date) {
        return { text: Number.isNaN(value.getTime()) ? "" : value.toISOString(), kind: CellKind.Number };
      }
      if (value instanceof Uint8Array) return { text: `‹${value.length} bytes›`, kind: CellKind.Centred };
      return { text: jsonText(value), kind: CellKind.Text };
    default:
      return { text: String(value), kind: CellKind.Text };
  }
}
