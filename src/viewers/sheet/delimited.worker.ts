// Parses one delimited-text file into a sheet, then answers once.
import type { SheetAnswer, SheetRequest } from "./messages";
import { readDelimited } from "./parse/delimited";
import { recordBuffers } from "./parse/sheetBuilder";

self.onmessage = (event: MessageEvent<SheetRequest>) => {
  const { bytes, ext } = event.data;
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
