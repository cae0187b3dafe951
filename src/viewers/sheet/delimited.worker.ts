// Parses one delimited-text file into a sheet, then answers once.
import { sourceBytes } from "../services/byteSource";
import type { SheetAnswer, SheetRequest } from "./messages";
import { readDelimited } from "./parse/delimited";
import { recordBuffers } from "./parse/sheetBuilder";

self.onmessage = async (event: MessageEvent<SheetRequest>) => {
  const { source, ext } = event.data;
  let bytes: ArrayBuffer;
  try {
    bytes = await sourceBytes(source);
  } catch (e) {
    self.postMessage({ error: e instanceof Error ? e.message : String(e) } satisfies SheetAnswer);
    return;
  }
  let answer: SheetAnswer;
  try {
    answer = { sheets: [readDelimited(new Uint8Array(bytes), ext)] };
  } catch (e) {
    const error = e instanceof Error ? `${e.name}: ${e.message}` : `Error: ${String(e)}`;
    self.postMessage({ error } satisfies SheetAnswer);
    return;
  }
  self.postMessage(answer, { transfer: recordBuffers(answer.sheets) });
};
