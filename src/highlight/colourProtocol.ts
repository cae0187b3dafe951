// Messages between the window and the colouring worker.

import type { Scheme } from "./grammars";

export type ColourRequest =
  | { id: number; kind: "lines"; lines: readonly string[]; language: string; scheme: Scheme }
  | { id: number; kind: "block"; text: string; language: string; scheme: Scheme }
  | { id: number; kind: "prepare"; language: string; scheme: Scheme }
  | { id: number; kind: "cancel" };

export type ColourReply =
  | { id: number; kind: "batch"; start: number; end: number; html: string; fg: string }
  | { id: number; kind: "done"; coloured: boolean }
  | { id: number; kind: "block"; html: string | null }
  | { id: number; kind: "failed"; message: string };
