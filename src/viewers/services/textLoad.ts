// Big texts are fetched from the host's local http server and decoded in a
// worker, which counts them too, so the window only takes the finished string.
import type { TextCounts } from "./textCounts";
import type { TextLoadAnswer, TextLoadRequest } from "./textLoad.worker";

interface Waiting {
  resolve: (text: string | null) => void;
  counts?: { resolve: (counts: TextCounts) => void; reject: (error: Error) => void };
}

let worker: Worker | null = null;
let broken = false;
let next = 0;
const waiting = new Map<number, Waiting>();

/**
 * Counts of the last texts loaded here, found by the string itself, until
 * they are taken. Few, as each entry keeps its text alive.
 */
const recent: { text: string; counts: Promise<TextCounts> }[] = [];
const RECENT = 2;

function giveUp() {
  broken = true;
  worker?.terminate();
  worker = null;
  for (const entry of waiting.values()) {
    entry.resolve(null);
    entry.counts?.reject(new Error("The text worker stopped."));
  }
  waiting.clear();
}

function start(): Worker {
  const made = new Worker(new URL("./textLoad.worker.ts", import.meta.url), { type: "module" });
  made.onmessage = (event: MessageEvent<TextLoadAnswer>) => {
    const answer = event.data;
    const entry = waiting.get(answer.id);
    if (!entry) return;
    if ("counts" in answer) {
      waiting.delete(answer.id);
      entry.counts?.resolve(answer.counts);
      return;
    }
    if (answer.text === null) {
      waiting.delete(answer.id);
    } else {
      const counts = new Promise<TextCounts>((resolve, reject) => (entry.counts = { resolve, reject }));
      recent.unshift({ text: answer.text, counts });
      recent.length = Math.min(recent.length, RECENT);
    }
    entry.resolve(answer.text);
  };
  made.onerror = (event) => {
    event.preventDefault();
    giveUp();
  };
  return made;
}

/** The text at `url`, or null when the host should read it instead. */
export function loadText(url: string): Promise<string | null> {
  if (broken || typeof Worker === "undefined") return Promise.resolve(null);
  try {
    worker ??= start();
  } catch {
    broken = true;
    return Promise.resolve(null);
  }
  const id = next++;
  return new Promise((resolve) => {
    waiting.set(id, { resolve });
    worker!.postMessage({ id, url } satisfies TextLoadRequest);
  });
}

/**
 * The counts of a text this loader just gave, once: the entry is dropped.
 * Fails if the worker stops before it has counted.
 */
export function knownCounts(text: string): Promise<TextCounts> | undefined {
  const at = recent.findIndex((entry) => entry.text === text);
  if (at < 0) return undefined;
  return recent.splice(at, 1)[0]!.counts;
}
