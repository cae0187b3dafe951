// The PDF engine's door: the only module that imports the engine. The viewer
// loads it on first use; the engine's worker and data files come from the
// program's own files.

import { PDFWorker, TextLayer, getDocument } from "pdfjs-dist";
import type { PDFDocumentLoadingTask, PDFDocumentProxy, PDFPageProxy, PageViewport, RenderTask } from "pdfjs-dist";
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";

import { BundledDataFactory } from "./engineData";

export type { PDFDocumentLoadingTask, PDFDocumentProxy, PDFPageProxy, PageViewport, RenderTask };
export { TextLayer };

/** Where the engine believes its data lives; the data factory ignores it. */
const BUNDLED = "bundled/";

let worker: PDFWorker | null = null;

/** One parsing worker per window, shared by every document it opens. */
function sharedWorker(): PDFWorker {
  worker ??= PDFWorker.create({ port: new Worker(workerUrl, { type: "module" }) });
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

export type Engine = typeof import("./pdfDocument");
