import { defineViewer } from "../defineViewer";
import { EbookView } from "./EbookView";

export const viewer = defineViewer("ebook", EbookView);
