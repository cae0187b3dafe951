// PowerPoint decks: parsed in a worker (on this thread when no worker can
// be made), then drawn here in slices that leave the window free.

import { type ByteSource, sourceBytes } from "../../services/byteSource";
import type { DeckProgress, SlideDeck } from "../deck";
import { drawDeck } from "./drawPptx";
import type { ParsedPptx } from "./parsedTypes";

type Answer = { ok: true; deck: ParsedPptx } | { ok: false; message: string };

let workerBroken = false;

/** Parses in the window: for a deck given as an address, its bytes fetched here. */
const parseHere = async (source: ByteSource) => (await import("./parsePptx")).parsePptx(await sourceBytes(source));

function parseInWorker(source: ByteSource): Promise<ParsedPptx> | null {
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
      parseHere(source).then(resolve, reject);
    };
    // Bytes are copied, not handed over: the window keeps them in case the worker fails.
    worker.postMessage(source);
  });
}

/** Reads a deck from its bytes or from the address the worker fetches. */
export async function readPptx(source: ByteSource | Uint8Array, progress?: DeckProgress): Promise<SlideDeck> {
  const given =
    source instanceof Uint8Array
      ? (source.buffer.slice(source.byteOffset, source.byteOffset + source.byteLength) as ArrayBuffer)
      : source;
  const inWorker = parseInWorker(given);
  const parsed = inWorker ? await inWorker : await parseHere(given);
  return drawDeck(parsed, progress);
}
