import { defineViewer } from "../defineViewer";
import { PdfView } from "./PdfView";
import { preload } from "./preload";

// The engine starts loading with the viewer (if it has not already), while
// its first document is still being laid out.
preload();

export const viewer = defineViewer("pdf", PdfView);
