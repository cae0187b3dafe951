// PowerPoint decks: parsed in a worker (on this thread when no worker can
// be made), then drawn here in slices that leave the window free.

import type { DeckProgress, SlideDeck } from "../deck";
import { drawDeck } from "./drawPptx";
import type { ParsedPptx } from "./parsedTypes";

type Answer = { ok: true; deck: ParsedPptx } | { ok: false; message: string };

let workerBroken = false;

function parseInWorker(bytes: ArrayBuffer): Promise<ParsedPptx> | null {
  if (workerBroken || typeof Worker === "undefined") return null;
  let worker: Worker;
  try {
    worker = new Worker(new URL("./pptx.worker.ts", import.meta.url), { type: "module" });
  } catch (e) {
    console.warn("presentation worker:", e);
    workerBroken = true;
    return null;
  }
  return new Promise((resolve, reject) => {
    worker.onmessage = (event: MessageEvent<Answer>) => {
      worker.terminate();
      if (event.data.ok) resolve(event.data.deck);
      else reject(new Error(event.data.message));
    };
    worker.onerror = (event) => {
      worker.terminate();
      event.preventDefault();
      workerBroken = true;
      import("./parsePptx").then((m) => m.parsePptx(bytes)).then(resolve, reject);
    };
    worker.postMessage(bytes);
  });
}

export async function readPptx(bytes: ArrayBuffer | Uint8Array, progress?: DeckProgress): Promise<SlideDeck> {
  const buffer =
    bytes instanceof ArrayBuffer ? bytes : (bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer);
  const inWorker = parseInWorker(buffer);
  const parsed = inWorker ? await inWorker : await import("./parsePptx").then((m) => m.parsePptx(buffer));
  return drawDeck(parsed, progress);
}
