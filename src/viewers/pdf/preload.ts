// Loading the engine: its worker first, which has the most to load, then
// the engine module beside it. The registry calls `preload` for a PDF that is
// about to open, before the viewer itself has loaded.
import { enginePort } from "./engineWorker";
import type { Engine } from "./pdfDocument";

let engine: Promise<Engine> | null = null;

/** The engine module, loaded once per window on first use. */
export function loadEngine(): Promise<Engine> {
  if (engine) return engine;
  try {
    enginePort();
  } catch {
    // opening a document reports it
  }
  engine = import("./pdfDocument");
  engine.catch(() => {
    engine = null;
  });
  return engine;
}

/** Starts the engine loading; a failure shows when a document opens. */
export function preload(): void {
  loadEngine().catch(() => {});
}
