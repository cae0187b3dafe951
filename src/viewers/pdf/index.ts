import { defineViewer } from "../defineViewer";
import { PdfView } from "./PdfView";
import { loadEngine } from "./usePdfDocument";

// The engine starts loading with the viewer, while its first document is
// still being laid out; a failure shows when that document opens.
loadEngine().catch(() => {});

export const viewer = defineViewer("pdf", PdfView);
