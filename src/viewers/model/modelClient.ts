// The window's side of the model worker. One worker for the window's life;
// if it cannot run, models are parsed in the window from then on.
import { workerOrWindow } from "../services/workerOrWindow";
import type { Part } from "./modelParse";

export interface ModelRequest {
  id: number;
  bytes: ArrayBuffer;
  ext: string;
}
export type ModelAnswer = { id: number; parts: Part[] } | { id: number; error: string };

const parse = workerOrWindow<{ bytes: ArrayBuffer; ext: string }, Part[], ModelAnswer>({
  start: () => new Worker(new URL("./model.worker.ts", import.meta.url), { type: "module" }),
  inWindow: async ({ bytes, ext }) => (await import("./modelParse")).parseModel(bytes, ext),
  message: (id, { bytes, ext }) => {
    // A copy handed over costs far less than the structured clone of a big file.
    const copy = bytes.slice(0);
    return { data: { id, bytes: copy, ext } satisfies ModelRequest, transfer: [copy] };
  },
  answer: (a) => ("parts" in a ? { id: a.id, value: a.parts } : { id: a.id, error: a.error }),
});

/** Parses an STL, PLY or OBJ file. The caller keeps its bytes: the worker gets a copy. */
export function parseInWorker(bytes: ArrayBuffer, ext: string): Promise<Part[]> {
  return parse({ bytes, ext });
}
