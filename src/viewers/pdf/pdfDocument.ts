// The PDF engine's door: the only module that imports the engine. The viewer
// loads it on first use; the engine's worker and data files come from the
// program's own files.

import { PDFWorker, TextLayer, getDocument } from "pdfjs-dist";
import type { PDFDocumentLoadingTask, PDFDocumentProxy, PDFPageProxy, PageViewport, RenderTask } from "pdfjs-dist";
import { BundledDataFactory } from "./engineData";
import { enginePort } from "./engineWorker";
import { nextTask } from "../services/nextTask";

export type { PDFDocumentLoadingTask, PDFDocumentProxy, PDFPageProxy, PageViewport, RenderTask };
export { TextLayer };

/** Where the engine believes its data lives; the data factory ignores it. */
const BUNDLED = "bundled/";

let worker: PDFWorker | null = null;

/** One parsing worker per window, shared by every document it opens. */
function sharedWorker(): PDFWorker {
  worker ??= PDFWorker.create({ port: enginePort() });
  return worker;
}

/** Starts loading the document at `url`; destroying the task keeps the worker. */
export function openPdf(url: string): PDFDocumentLoadingTask {
  return getDocument({
    url,
    worker: sharedWorker(),
    // The worker asks this window for character maps, fonts and decoders.
    useWorkerFetch: false,
    BinaryDataFactory: BundledDataFactory,
    cMapUrl: BUNDLED,
    standardFontDataUrl: BUNDLED,
    wasmUrl: BUNDLED,
    enableXfa: false,
    // Pages are drawn on this thread, into canvases the viewer owns.
    disableWorkerRendering: true,
  });
}

/**
 * The engine waits for a frame between slices of a drawing. While the window
 * starts, frames come far apart, and the first page waits on each; so the
 * slices follow each other as tasks, which still give the window its turns.
 * Exit: when the engine lets its caller choose how slices are scheduled.
 */
export function sliceByTasks(task: RenderTask): void {
  const inner = (task as unknown as { _internalRenderTask?: { _useRequestAnimationFrame?: unknown } })
    ._internalRenderTask;
  if (typeof inner?._useRequestAnimationFrame !== "boolean") return;
  inner._useRequestAnimationFrame = false;
  task.onContinue = (next: () => void) => void nextTask().then(next);
}

export type Engine = typeof import("./pdfDocument");
