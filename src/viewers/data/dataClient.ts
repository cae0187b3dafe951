// The window's side of a data worker: one worker per open data file, ended
// when the viewer closes the file.
import { type ByteSource, sourceTransfer } from "../services/byteSource";
import type { SheetRecord } from "../sheet/parse/sheetBuilder";
import type { DataAnswer, DataRequest } from "./messages";
import type { DataTable } from "./parse/dataFile";

/** The file's bytes could not be fetched. */
export class FileUnread extends Error {}

type Pending = { resolve: (answer: DataAnswer) => void; reject: (error: Error) => void };

type Body<T> = T extends { id: number } ? Omit<T, "id"> : never;

export class DataFile {
  private next = 1;
  private pending = new Map<number, Pending>();
  private closed = false;
  tables: DataTable[] = [];

  private constructor(private worker: Worker) {
    worker.onmessage = (event: MessageEvent<DataAnswer>) => {
      const waiting = this.pending.get(event.data.id);
      this.pending.delete(event.data.id);
      waiting?.resolve(event.data);
    };
    worker.onerror = (event: ErrorEvent) => {
      event.preventDefault?.();
      this.fail(event.message || "The reader stopped.");
    };
  }

  /**
   * Starts a worker and opens the file in it: the bytes handed over, or
   * fetched there. A fetch that fails gives a `FileUnread`.
   */
  static async open(source: ByteSource, ext: string, worker?: Worker): Promise<DataFile> {
    const file = new DataFile(
      worker ?? new Worker(new URL("./data.worker.ts", import.meta.url), { type: "module" }),
    );
    try {
      const answer = await file.ask({ type: "open", source, ext }, sourceTransfer(source));
      if (answer.type === "unread") throw new FileUnread(answer.message);
      if (answer.type !== "opened") throw new Error(answer.type === "failed" ? answer.message : "No answer.");
      file.tables = answer.tables;
      return file;
    } catch (e) {
      file.close();
      throw e;
    }
  }

  async load(index: number): Promise<SheetRecord> {
    const answer = await this.ask({ type: "load", index });
    if (answer.type === "loaded") return answer.sheet;
    throw new Error(answer.type === "failed" ? answer.message : "No answer.");
  }

  /** The table's row count; null when not known within the budget. */
  async count(index: number, budgetMs: number): Promise<number | null> {
    const answer = await this.ask({ type: "count", index, budgetMs });
    return answer.type === "counted" ? answer.rows : 0;
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.worker.terminate();
    this.fail("The file was closed.");
  }

  private fail(message: string): void {
    for (const waiting of this.pending.values()) waiting.reject(new Error(message));
    this.pending.clear();
  }

  private ask(body: Body<DataRequest>, transfer: Transferable[] = []): Promise<DataAnswer> {
    if (this.closed) return Promise.reject(new Error("The file was closed."));
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.worker.postMessage({ ...body, id } as DataRequest, transfer);
    });
  }
}
