// Colouring whole files and code blocks. The work runs in the colouring
// worker; where no worker can start, on the calling thread.

import * as here from "./colourCore";
import type { BatchSink } from "./colourCore";
import type { ColourReply, ColourRequest } from "./colourProtocol";
import type { Scheme } from "./engine";

export { BATCH_LINES, MAX_COLOUR_LENGTH, MAX_LINE_LENGTH, type BatchSink } from "./colourCore";

/** undefined: not started yet; null: no worker in this window. */
let worker: Worker | null | undefined;
const jobs = new Map<number, (reply: ColourReply) => void>();
let lastId = 0;

function colourWorker(): Worker | null {
  if (worker !== undefined) return worker;
  worker = null;
  if (typeof Worker === "undefined") return null;
  try {
    const started = new Worker(new URL("./colour.worker.ts", import.meta.url), { type: "module" });
    started.onmessage = (event: MessageEvent<ColourReply>) => jobs.get(event.data.id)?.(event.data);
    started.onerror = () => {
      // Later requests colour on this thread; the waiting ones fail.
      started.terminate();
      worker = null;
      for (const [id, reply] of jobs) reply({ id, kind: "failed", message: "The colouring worker stopped." });
      jobs.clear();
    };
    worker = started;
  } catch (error) {
    console.warn("Could not start the colouring worker", error);
  }
  return worker;
}

function ask(request: ColourRequest, onReply: (reply: ColourReply) => boolean): void {
  const target = worker!;
  jobs.set(request.id, (reply) => {
    if (onReply(reply)) jobs.delete(request.id);
  });
  target.postMessage(request);
}

/**
 * Colours lines in batches of 500 with the grammar state carried across
 * batches, handing each batch's numbered line markup and the theme's text
 * colour to `onBatch` as it is done. Answers true when every line was coloured, false when the language
 * has no grammar or `cancelled` read true.
 */
export function colourLineBatches(
  lines: readonly string[],
  language: string,
  scheme: Scheme,
  cancelled: () => boolean,
  onBatch: BatchSink,
): Promise<boolean> {
  if (!colourWorker()) return here.colourLineBatches(lines, language, scheme, cancelled, onBatch);
  const id = ++lastId;
  return new Promise((resolve, reject) => {
    ask({ id, kind: "lines", lines, language, scheme }, (reply) => {
      if (cancelled()) {
        worker?.postMessage({ id, kind: "cancel" } satisfies ColourRequest);
        resolve(false);
        return true;
      }
      if (reply.kind === "batch") {
        onBatch(reply.start, reply.end, reply.html, reply.fg);
        return false;
      }
      if (reply.kind === "failed") reject(new Error(reply.message));
      else resolve(reply.kind === "done" && reply.coloured);
      return true;
    });
  });
}

/**
 * Colours lines and answers the numbered line markup of all of them, or
 * null when the language has no grammar or the work was cancelled.
 */
export async function colourLines(
  lines: readonly string[],
  language: string,
  scheme: Scheme,
  cancelled: () => boolean,
): Promise<string | null> {
  let html = "";
  const done = await colourLineBatches(lines, language, scheme, cancelled, (_s, _e, part) => {
    html += part;
  });
  return done ? html : null;
}

/**
 * Starts loading the engine, grammar and theme for a language in the
 * colouring worker, so colouring can start as soon as the text is there.
 */
export function prepareColours(language: string, scheme: Scheme): void {
  colourWorker()?.postMessage({ id: ++lastId, kind: "prepare", language, scheme } satisfies ColourRequest);
}

/** Colours one code block; lines joined by line feeds, or null. */
export function colourBlock(text: string, language: string, scheme: Scheme): Promise<string | null> {
  if (!colourWorker()) return here.colourBlockHere(text, language, scheme);
  const id = ++lastId;
  return new Promise((resolve, reject) => {
    ask({ id, kind: "block", text, language, scheme }, (reply) => {
      if (reply.kind === "block") resolve(reply.html);
      else if (reply.kind === "failed") reject(new Error(reply.message));
      else return false;
      return true;
    });
  });
}
