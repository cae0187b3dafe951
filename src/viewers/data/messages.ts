import type { SheetRecord } from "../sheet/parse/sheetBuilder";
import type { DataTable } from "./parse/dataFile";

/** What the data viewer asks of its worker; each answer carries the request's id. */
export type DataRequest =
  | { id: number; type: "open"; bytes: ArrayBuffer; ext: string }
  | { id: number; type: "load"; index: number }
  | { id: number; type: "count"; index: number; budgetMs: number };

export type DataAnswer =
  | { id: number; type: "opened"; tables: DataTable[] }
  | { id: number; type: "loaded"; sheet: SheetRecord }
  | { id: number; type: "counted"; rows: number | null }
  | { id: number; type: "failed"; message: string };
