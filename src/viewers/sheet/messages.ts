import type { ByteSource } from "../services/byteSource";
import type { SheetRecord } from "./parse/sheetBuilder";

/** What the sheet viewer posts to a parsing worker. */
export interface SheetRequest {
  source: ByteSource;
  /** The document's extension, lower case. */
  ext: string;
}

/** A worker's one answer: the sheets, or the text of what stopped it. */
export type SheetAnswer = { sheets: SheetRecord[] } | { error: string };
