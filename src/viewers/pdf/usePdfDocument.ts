import { useEffect, useRef, useState } from "react";

import { assetUrl } from "../../platform";
import type { DocumentRecord } from "../types";
import { openFailureText } from "./parse/navigation";
import type { PageSize } from "./parse/sheetLayout";
import type { Engine, PDFDocumentLoadingTask, PDFDocumentProxy } from "./pdfDocument";
import { loadEngine, openedAhead } from "./preload";

export interface OpenedPdf {
  engine: Engine;
  task: PDFDocumentLoadingTask;
  document: PDFDocumentProxy;
  sizes: PageSize[];
}

export type PdfState =
  | { state: "loading" }
  | { state: "ready"; opened: OpenedPdf }
  | { state: "error"; message: string };

/** How long an older document lives on after its successor is shown. */
const RETIRE_DELAY = 1000;

function destroy(task: PDFDocumentLoadingTask): void {
  task.destroy().catch(() => {});
}

/**
 * Opens the document through the engine, again whenever its path or stamp
 * changes. The pages of the previous version stay until the new one is in.
 */
export function usePdfDocument(doc: Pick<DocumentRecord, "path" | "modified">): PdfState {
  const [state, setState] = useState<PdfState>({ state: "loading" });
  const shown = useRef<PDFDocumentLoadingTask | null>(null);

  useEffect(() => {
    let live = true;
    let task: PDFDocumentLoadingTask | null = null;
    let taken = false;
    (async () => {
      const module = await loadEngine();
      if (!live) return;
      task = openedAhead(doc.path) ?? module.openPdf(assetUrl(doc.path));
      const document = await task.promise;
      const sizes = await Promise.all(
        Array.from({ length: document.numPages }, async (_, i) => {
          const viewport = (await document.getPage(i + 1)).getViewport({ scale: 1 });
          return { w: viewport.width, h: viewport.height };
        }),
      );
      if (!live) return;
      const older = shown.current;
      shown.current = task;
      taken = true;
      if (older) setTimeout(() => destroy(older), RETIRE_DELAY);
      setState({ state: "ready", opened: { engine: module, task, document, sizes } });
    })().catch((error: unknown) => {
      if (live) setState({ state: "error", message: openFailureText(error) });
    });
    return () => {
      live = false;
      // A shown task is freed by its successor or on unmount.
      if (task && !taken) destroy(task);
    };
  }, [doc.path, doc.modified]);

  // Freeing a document takes the thread for a while: not in the frames of
  // the document shown next.
  useEffect(
    () => () => {
      const older = shown.current;
      if (older) setTimeout(() => destroy(older), RETIRE_DELAY);
      shown.current = null;
    },
    [],
  );

  return state;
}
