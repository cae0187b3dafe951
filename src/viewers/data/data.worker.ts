// Holds one data file open for the viewer: lists its tables, loads a table's
// first rows and counts rows, one request at a time, off the window's thread.
// The readers are imported statically: a chunk loaded later that imports this
// entry back makes the web view run the entry a second time. The SQLite
// engine's module file is fetched only when a database is opened.
import * as hyparquet from "hyparquet";
import { compressors } from "hyparquet-compressors";
import initSqlJs from "sql.js";
import wasmUrl from "sql.js/dist/sql-wasm-browser.wasm?url";

import { recordBuffers } from "../sheet/parse/sheetBuilder";
import type { DataAnswer, DataRequest } from "./messages";
import { sourceBytes } from "../services/byteSource";
import { type DataSource, type Engines, openData } from "./parse/dataFile";

const engines: Engines = {
  sqlite: () => initSqlJs({ locateFile: () => wasmUrl }),
  parquet: async () => ({ reader: hyparquet, compressors }),
};

let source: DataSource | null = null;
let queue: Promise<void> = Promise.resolve();

const reply = (answer: DataAnswer, transfer: Transferable[] = []) => self.postMessage(answer, { transfer });

async function handle(request: DataRequest): Promise<void> {
  try {
    if (request.type === "open") {
      let bytes: ArrayBuffer;
      try {
        bytes = await sourceBytes(request.source);
      } catch (e) {
        reply({ id: request.id, type: "unread", message: e instanceof Error ? e.message : String(e) });
        return;
      }
      source = await openData(new Uint8Array(bytes), request.ext, engines);
      reply({ id: request.id, type: "opened", tables: source.tables });
    } else if (!source) {
      reply({ id: request.id, type: "failed", message: "The file is not open." });
    } else if (request.type === "load") {
      const sheet = await source.load(request.index);
      reply({ id: request.id, type: "loaded", sheet }, recordBuffers([sheet]));
    } else {
      reply({ id: request.id, type: "counted", rows: await source.count(request.index, request.budgetMs) });
    }
  } catch (e) {
    reply({ id: request.id, type: "failed", message: e instanceof Error ? e.message : String(e) });
  }
}

self.onmessage = (event: MessageEvent<DataRequest>) => {
  queue = queue.then(() => handle(event.data));
};
