// Loading the engine: its worker first, which has the most to load, then
// the engine module beside it. The registry calls `preload` for a PDF that is
// about to open, before the viewer itself has loaded; the document is then
// opened ahead too, and its view takes it over.
import { assetUrl } from "../../platform";
import { normalizePath } from "../services/paths";
import { enginePort } from "./engineWorker";
import type { Engine, PDFDocumentLoadingTask } from "./pdfDocument";

/** How long a document opened ahead waits for its view before it is dropped. */
const UNCLAIMED_MS = 30_000;

let engine: Promise<Engine> | null = null;
const ahead = new Map<string, PDFDocumentLoadingTask>();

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

/**
 * Starts the engine loading and, given a path, that document opening.
 * Resolves once the engine is in, the document then opening; never rejects.
 */
export function preload(path?: string): Promise<void> {
  const loading = loadEngine();
  if (path === undefined) return loading.then(done, done);
  const key = normalizePath(path);
  return loading.then(
    (module) => {
      if (ahead.has(key)) return;
      const task = module.openPdf(assetUrl(key));
      // The view first asks every page for its size: those answers come
      // ahead too. Its view reports a failure; a task nobody took fails unseen.
      task.promise.then(
        (document) => {
          for (let i = 1; i <= document.numPages; i++) document.getPage(i).catch(() => {});
        },
        () => {},
      );
      ahead.set(key, task);
      setTimeout(() => {
        if (ahead.get(key) !== task) return;
        ahead.delete(key);
        task.destroy().catch(() => {});
      }, UNCLAIMED_MS);
    },
    done,
  );
}

const done = () => {};

/** Loads the engine and makes its first-use parts, ahead of any document; never rejects. */
export function warmUp(): Promise<void> {
  return loadEngine().then((module) => module.warmUp(), done).catch(done);
}

/** The loading task opened ahead for `path`, handed out once. */
export function openedAhead(path: string): PDFDocumentLoadingTask | undefined {
  const task = ahead.get(path);
  ahead.delete(path);
  return task;
}
