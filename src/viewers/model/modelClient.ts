// The window's side of the model worker. One worker for the window's life;
// if it cannot run, models are parsed in the window from then on.
import type { Part } from "./modelParse";

export interface ModelRequest {
  id: number;
  bytes: ArrayBuffer;
  ext: string;
}
export type ModelAnswer = { id: number; parts: Part[] } | { id: number; error: string };

interface Waiting {
  bytes: ArrayBuffer;
  ext: string;
  resolve: (parts: Part[]) => void;
  reject: (error: Error) => void;
}

let worker: Worker | null = null;
let broken = false;
let next = 0;
const waiting = new Map<number, Waiting>();

async function inWindow(bytes: ArrayBuffer, ext: string): Promise<Part[]> {
  const { parseModel } = await import("./modelParse");
  return parseModel(bytes, ext);
}

function giveUp(): void {
  broken = true;
  worker?.terminate();
  worker = null;
  const pending = [...waiting.values()];
  waiting.clear();
  for (const entry of pending) inWindow(entry.bytes, entry.ext).then(entry.resolve, entry.reject);
}

function startWorker(): Worker {
  const made = new Worker(new URL("./model.worker.ts", import.meta.url), { type: "module" });
  made.onmessage = (event: MessageEvent<ModelAnswer>) => {
    const answer = event.data;
    const entry = waiting.get(answer.id);
    if (!entry) return;
    waiting.delete(answer.id);
    if ("parts" in answer) entry.resolve(answer.parts);
    else entry.reject(new Error(answer.error));
  };
  made.onerror = (event) => {
    event.preventDefault();
    giveUp();
  };
  return made;
}

/** Parses an STL, PLY or OBJ file. The caller keeps its bytes: the worker gets a copy. */
export function parseInWorker(bytes: ArrayBuffer, ext: string): Promise<Part[]> {
  if (broken || typeof Worker === "undefined") return inWindow(bytes, ext);
  try {
    worker ??= startWorker();
  } catch {
    broken = true;
    return inWindow(bytes, ext);
  }
  const id = next++;
  const current = worker;
  return new Promise<Part[]>((resolve, reject) => {
    waiting.set(id, { bytes, ext, resolve, reject });
    // A copy handed over costs far less than the structured clone of a big file.
    const copy = bytes.slice(0);
    current.postMessage({ id, bytes: copy, ext } satisfies ModelRequest, [copy]);
  });
}
