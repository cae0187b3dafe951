// The window's side of the archive worker. Where no worker can be made the
// same session runs on this thread.

import { ArchiveSession } from "./archiveSession";
import { Commands } from "./messages";
import type { ArchiveRequest, ArchiveResponse, ArchiveSummary } from "./messages";
import type { FolderPage } from "./parse/folderPage";

export interface OpenedArchive extends ArchiveSummary {
  /** The folder's children, or null when there is no such folder. */
  folder(key: string): Promise<FolderPage | null>;
  read(path: string): Promise<Uint8Array>;
  close(): void;
}

type Pending = { resolve: (value: unknown) => void; reject: (error: Error) => void };
type Request = ArchiveRequest extends infer R ? (R extends { id: number } ? Omit<R, "id"> : never) : never;

async function inWorker(
  worker: Worker,
  source: ArrayBuffer | string,
  size: number,
  extension: string,
  name: string,
): Promise<OpenedArchive> {
  const pending = new Map<number, Pending>();
  let next = 0;
  const fail = (message: string) => {
    for (const p of pending.values()) p.reject(new Error(message));
    pending.clear();
  };
  worker.onmessage = (event: MessageEvent<ArchiveResponse>) => {
    const answer = event.data;
    const waiting = pending.get(answer.id);
    if (!waiting) return;
    pending.delete(answer.id);
    if (answer.ok) waiting.resolve(answer.value);
    else waiting.reject(new Error(answer.message));
  };
  worker.onerror = (event) => {
    event.preventDefault();
    fail("The archive reader stopped.");
  };
  const ask = <T,>(request: Request, transfer: Transferable[] = []): Promise<T> =>
    new Promise<T>((resolve, reject) => {
      const id = next++;
      pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
      worker.postMessage({ ...request, id }, transfer);
    });
  try {
    const summary = await ask<ArchiveSummary>(
      { command: Commands.Open, source, size, extension, name },
      typeof source === "string" ? [] : [source],
    );
    return {
      ...summary,
      folder: (folder) => ask<FolderPage | null>({ command: Commands.Folder, folder }),
      read: (path) => ask<Uint8Array>({ command: Commands.Read, path }),
      close: () => {
        fail("The archive was closed.");
        worker.terminate();
      },
    };
  } catch (error) {
    worker.terminate();
    throw error;
  }
}

async function onThisThread(source: () => Promise<ArrayBuffer>, extension: string, name: string): Promise<OpenedArchive> {
  const session = new ArchiveSession(new Uint8Array(await source()), extension, name);
  return {
    ...session.summary,
    folder: async (key) => session.folder(key),
    read: async (path) => session.read(path),
    close: () => {},
  };
}

/**
 * Opens the archive in a worker of its own, which also reads the file from
 * `url` so that its bytes never pass through the window's thread; `close`
 * ends the worker. `read` is the window's own way to the bytes, used when
 * no worker can be made or the worker cannot fetch the file.
 */
export async function loadArchive(
  url: string,
  read: () => Promise<ArrayBuffer>,
  { size, extension, name }: { size: number; extension: string; name: string },
): Promise<OpenedArchive> {
  let worker: Worker | null = null;
  try {
    if (typeof Worker !== "undefined") {
      worker = new Worker(new URL("./archive.worker.ts", import.meta.url), { type: "module" });
    }
  } catch (e) {
    console.warn("archive worker:", e);
  }
  if (!worker) return onThisThread(read, extension, name);
  try {
    return await inWorker(worker, url, size, extension, name);
  } catch (error) {
    // A worker that may not fetch the file's address gets the bytes instead.
    if (!/^(Could not read the file|Load failed|TypeError|Failed to fetch)/.test(String((error as Error).message))) throw error;
    const retry = new Worker(new URL("./archive.worker.ts", import.meta.url), { type: "module" });
    const bytes = await read();
    return inWorker(retry, bytes, bytes.byteLength, extension, name);
  }
}
