import type { ByteSource } from "../services/byteSource";
import type { SheetRecord } from "../sheet/parse/sheetBuilder";
import type { DataTable } from "./parse/dataFile";

/** What the data viewer asks of its worker; each answer carries the request's id. */
export type DataRequest =
  | { id: number; type: "open"; source: ByteSource; ext: string }
  | { id: number; type: "load"; index: number }
  | { id: number; type: "count"; index: number; budgetMs: number };

export type DataAnswer =
  | { id: number; type: "opened"; tables: DataTable[] }
  /** The bytes could not be fetched. */
  | { id: number; type: "unread"; message: string }
  | { id: number; type: "loaded"; sheet: SheetRecord }
  | { id: number; type: "counted"; rows: number | null }
  | { id: number; type: "failed"; message: string };
