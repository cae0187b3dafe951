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
let fonts: Document | null = null;

/**
 * The document the engine adds a PDF's embedded fonts to, and whose canvases
 * it draws pages on: a hidden frame's own. Each font added to the window's
 * document would restyle the whole window; the frame's has almost nothing
 * to restyle. A drawn canvas keeps its pixels when it moves to the window.
 */
function fontDocument(): Document {
  if (fonts) return fonts;
  const frame = document.createElement("iframe");
  frame.className = "pdf-fonts";
  frame.tabIndex = -1;
  frame.setAttribute("aria-hidden", "true");
  document.body.append(frame);
  fonts = frame.contentDocument ?? document;
  return fonts;
}

/** A canvas to draw a page on, made where the engine's fonts live. */
export function pageCanvas(): HTMLCanvasElement {
  return fontDocument().createElement("canvas");
}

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
    ownerDocument: fontDocument(),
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

/** A text item of each family the text layer maps a document's fonts to. */
const WARM_TEXT = {
  items: ["sans-serif", "serif", "monospace"].map((fontName, i) => ({
    str: "Aa",
    dir: "ltr",
    width: 20,
    height: 10,
    transform: [10, 0, 0, 10, 0, 10 + i * 12],
    fontName,
    hasEOL: false,
  })),
  styles: Object.fromEntries(
    ["sans-serif", "serif", "monospace"].map((family) => [family, { fontFamily: family, ascent: 0.8, descent: -0.2, vertical: false }]),
  ),
  lang: null,
};

/**
 * Makes ahead, each in a task of its own, what a window's first document
 * would make between its first frames: the fonts' frame, a canvas drawn in
 * it, and the text layer's one-time measuring.
 */
export async function warmUp(): Promise<void> {
  fontDocument();
  await nextTask();
  const canvas = pageCanvas();
  canvas.width = 64;
  canvas.height = 64;
  const context = canvas.getContext("2d", { alpha: false, willReadFrequently: true });
  if (context) {
    context.fillStyle = "#fff";
    context.fillRect(0, 0, 64, 64);
    context.fillStyle = "#000";
    context.font = "10px sans-serif";
    context.fillText("Aa", 4, 20);
  }
  canvas.width = 0;
  canvas.height = 0;
  await nextTask();
  const viewport = { scale: 1, rotation: 0, rawDims: { pageWidth: 100, pageHeight: 100, pageX: 0, pageY: 0 } };
  const layer = new TextLayer({
    textContentSource: WARM_TEXT as unknown as ConstructorParameters<typeof TextLayer>[0]["textContentSource"],
    container: document.createElement("div"),
    viewport: viewport as unknown as PageViewport,
  });
  await layer.render().catch(() => {});
}

export type Engine = typeof import("./pdfDocument");
