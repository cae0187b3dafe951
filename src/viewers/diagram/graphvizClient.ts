// The window's side of the Graphviz worker: one worker for the window's
// life; if it cannot run, the engine runs in the window from then on.
import type { GraphvizAnswer } from "./graphviz";

interface Waiting {
  text: string;
  resolve: (svg: string) => void;
  reject: (error: Error) => void;
}

let worker: Worker | null = null;
let broken = false;
let next = 0;
const waiting = new Map<number, Waiting>();

async function inWindow(text: string): Promise<string> {
  const { layoutGraph } = await import("./graphviz");
  return layoutGraph(text);
}

/** The worker failed: it is dropped and every waiting graph is drawn in the window. */
function giveUp(): void {
  broken = true;
  worker?.terminate();
  worker = null;
  const pending = [...waiting.values()];
  waiting.clear();
  for (const entry of pending) inWindow(entry.text).then(entry.resolve, entry.reject);
}

function startWorker(): Worker {
  const made = new Worker(new URL("./graphviz.worker.ts", import.meta.url), { type: "module" });
  made.onmessage = (event: MessageEvent<GraphvizAnswer>) => {
    const answer = event.data;
    const entry = waiting.get(answer.id);
    if (!entry) return;
    waiting.delete(answer.id);
    if ("svg" in answer) entry.resolve(answer.svg);
    else entry.reject(new Error(answer.error));
  };
  made.onerror = (event) => {
    event.preventDefault();
    giveUp();
  };
  return made;
}

/** DOT text to SVG text. */
export function renderGraphviz(text: string): Promise<string> {
  if (broken || typeof Worker === "undefined") return inWindow(text);
  try {
    worker ??= startWorker();
  } catch {
    broken = true;
    return inWindow(text);
  }
  const id = next++;
  const current = worker;
  return new Promise<string>((resolve, reject) => {
    waiting.set(id, { text, resolve, reject });
    current.postMessage({ id, text });
  });
}
