// The window's side of the Graphviz worker: one worker for the window's
// life; if it cannot run, the engine runs in the window from then on.
import { workerOrWindow } from "../services/workerOrWindow";
import type { GraphvizAnswer } from "./graphviz";

/** DOT text to SVG text. */
export const renderGraphviz = workerOrWindow<string, string, GraphvizAnswer>({
  start: () => new Worker(new URL("./graphviz.worker.ts", import.meta.url), { type: "module" }),
  inWindow: async (text) => (await import("./graphviz")).layoutGraph(text),
  message: (id, text) => ({ data: { id, text } }),
  answer: (a) => ("svg" in a ? { id: a.id, value: a.svg } : { id: a.id, error: a.error }),
});
