// The window's side of the archive worker. Where no worker can be made the
// same reader runs on this thread.

import { Commands } from "./messages";
import type { ArchiveRequest, ArchiveResponse, OpenAnswer } from "./messages";
import { buildTree } from "./parse/folderTree";
import { openArchive } from "./parse/openArchive";

export interface OpenedArchive extends OpenAnswer {
  read(path: string): Promise<Uint8Array>;
  close(): void;
}

type Pending = { resolve: (value: unknown) => void; reject: (error: Error) => void };

function inWorker(worker: Worker, bytes: ArrayBuffer, extension: string, name: string): Promise<OpenedArchive> {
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
  const ask = <T>(request: Omit<ArchiveRequest, "id">, transfer: Transferable[] = []): Promise<T> =>
    new Promise<T>((resolve, reject) => {
      const id = next++;
      pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
      worker.postMessage({ ...request, id }, transfer);
    });
  return ask<OpenAnswer>({ command: Commands.Open, bytes, extension, name } as Omit<ArchiveRequest, "id">, [bytes]).then(
    (answer) => ({
      ...answer,
      read: (path) => ask<Uint8Array>({ command: Commands.Read, path } as Omit<ArchiveRequest, "id">),
      close: () => {
        fail("The archive was closed.");
        worker.terminate();
      },
    }),
    (error: unknown) => {
      worker.terminate();
      throw error;
    },
  );
}

function onThisThread(bytes: ArrayBuffer, extension: string, name: string): OpenedArchive {
  const listing = openArchive(new Uint8Array(bytes), extension, name);
  return {
    kind: listing.kind,
    summary: buildTree(listing.entries),
    read: async (path) => listing.read(path),
    close: () => {},
  };
}

/** Opens the archive in a worker of its own; `close` ends the worker. */
export async function loadArchive(bytes: ArrayBuffer, extension: string, name: string): Promise<OpenedArchive> {
  let worker: Worker | null = null;
  try {
    if (typeof Worker !== "undefined") {
      worker = new Worker(new URL("./archive.worker.ts", import.meta.url), { type: "module" });
    }
  } catch (e) {
    console.warn("archive worker:", e);
  }
  return worker ? inWorker(worker, bytes, extension, name) : onThisThread(bytes, extension, name);
}
