// Holds one data file open for the viewer: lists its tables, loads a table's
// first rows and counts rows, one request at a time, off the window's thread.
// Each reader's code is fetched the first time a file of its kind is opened.
import { recordBuffers } from "../sheet/parse/sheetBuilder";
import type { DataAnswer, DataRequest } from "./messages";
import { sourceBytes } from "../services/byteSource";
import { type DataSource, type Engines, openData } from "./parse/dataFile";

const engines: Engines = {
  sqlite: async () => (await import("./sqliteEngine")).loadSqlite(),
  parquet: async () => (await import("./parquetEngine")).loadParquet(),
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
