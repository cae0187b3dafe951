// Runs one parsing worker for one document: posts the bytes, takes the first
// answer and ends the worker. A workbook that takes too long is given up.
import { type ByteSource, sourceTransfer } from "../services/byteSource";
import type { SheetAnswer, SheetRequest } from "./messages";
import type { SheetRecord } from "./parse/sheetBuilder";

const DELIMITED = new Set(["csv", "tsv", "tab"]);

/** How long a workbook may take before its worker is ended. */
export const WORKBOOK_TIME_LIMIT = 120_000;

export const NO_ANSWER = "Could not read this file.";
export const WORKBOOK_TOO_SLOW = "Could not read this workbook. Reading it took longer than 2 minutes.";

export interface SheetJob {
  promise: Promise<SheetRecord[]>;
  /** Ends the worker; the promise then never settles. */
  cancel: () => void;
}

export function isDelimited(ext: string): boolean {
  return DELIMITED.has(ext);
}

function startWorker(ext: string): Worker {
  return isDelimited(ext)
    ? new Worker(new URL("./delimited.worker.ts", import.meta.url), { type: "module" })
    : new Worker(new URL("./workbook.worker.ts", import.meta.url), { type: "module" });
}

/** Parses the bytes (handed over, not copied, or fetched there) in a worker of their kind. */
export function parseSheets(
  source: ByteSource,
  ext: string,
  timeLimit = isDelimited(ext) ? 0 : WORKBOOK_TIME_LIMIT,
  start: (ext: string) => Worker = startWorker,
): SheetJob {
  let worker: Worker | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const end = () => {
    clearTimeout(timer);
    worker?.terminate();
    worker = null;
  };
  const promise = new Promise<SheetRecord[]>((resolve, reject) => {
    const w = start(ext);
    worker = w;
    w.onmessage = (event: MessageEvent<SheetAnswer>) => {
      end();
      const answer = event.data;
      if (answer && "sheets" in answer && Array.isArray(answer.sheets)) resolve(answer.sheets);
      else reject(new Error((answer && "error" in answer && answer.error) || NO_ANSWER));
    };
    w.onerror = (event: ErrorEvent) => {
      event.preventDefault?.();
      end();
      reject(new Error(event.message || NO_ANSWER));
    };
    if (timeLimit > 0) {
      timer = setTimeout(() => {
        end();
        reject(new Error(WORKBOOK_TOO_SLOW));
      }, timeLimit);
    }
    w.postMessage({ source, ext } satisfies SheetRequest, sourceTransfer(source));
  });
  return { promise, cancel: end };
}
