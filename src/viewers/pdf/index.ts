import { defineViewer } from "../defineViewer";
import { PdfView } from "./PdfView";

export const viewer = defineViewer("pdf", PdfView);
