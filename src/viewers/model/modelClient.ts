// The window's side of the model worker. One worker for the window's life;
// if it cannot run, models are parsed in the window from then on.
import { type ByteSource, sourceBytes } from "../services/byteSource";
import { workerOrWindow } from "../services/workerOrWindow";
import type { Part } from "./modelParse";

export interface ModelRequest {
  id: number;
  source: ByteSource;
  ext: string;
}
export type ModelAnswer = { id: number; parts: Part[] } | { id: number; error: string };

const parse = workerOrWindow<{ source: ByteSource; ext: string }, Part[], ModelAnswer>({
  start: () => new Worker(new URL("./model.worker.ts", import.meta.url), { type: "module" }),
  inWindow: async ({ source, ext }) => (await import("./modelParse")).parseModel(await sourceBytes(source), ext),
  message: (id, { source, ext }) => {
    if (typeof source === "string") return { data: { id, source, ext } satisfies ModelRequest };
    // A copy handed over costs far less than the structured clone of a big file.
    const copy = source.slice(0);
    return { data: { id, source: copy, ext } satisfies ModelRequest, transfer: [copy] };
  },
  answer: (a) => ("parts" in a ? { id: a.id, value: a.parts } : { id: a.id, error: a.error }),
});

/** Whether models of this kind are parsed in the worker. */
export const parsedInWorker = (ext: string): boolean => ext === "stl" || ext === "ply" || ext === "obj";

/**
 * Parses an STL, PLY or OBJ file, from its bytes or the address the worker
 * fetches. The caller keeps its bytes: the worker gets a copy.
 */
export function parseInWorker(source: ByteSource, ext: string): Promise<Part[]> {
  return parse({ source, ext });
}
