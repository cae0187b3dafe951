// Reads one workbook into its visible sheets, then answers once. The reader
// runs here, one worker per file, so a file that trips it harms nothing else.
import * as XLSX from "xlsx";
import * as cptable from "xlsx/dist/cpexcel.full.mjs";

import { sourceBytes } from "../services/byteSource";
import type { SheetAnswer, SheetRequest } from "./messages";
import { recordBuffers } from "./parse/sheetBuilder";
import { readWorkbook } from "./parse/workbook";

// Code pages, so that legacy workbooks decode.
XLSX.set_cptable(cptable);

self.onmessage = async (event: MessageEvent<SheetRequest>) => {
  let bytes: ArrayBuffer;
  try {
    bytes = await sourceBytes(event.data.source);
  } catch (e) {
    self.postMessage({ error: e instanceof Error ? e.message : String(e) } satisfies SheetAnswer);
    return;
  }
  let answer: SheetAnswer;
  try {
    answer = { sheets: readWorkbook(XLSX, new Uint8Array(bytes)) };
  } catch (e) {
    const message = e instanceof Error ? e.message : String(e);
    self.postMessage({ error: `Could not read this workbook. ${message}` } satisfies SheetAnswer);
    return;
  }
  self.postMessage(answer, { transfer: recordBuffers(answer.sheets) });
};
