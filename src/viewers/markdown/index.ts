import { defineViewer } from "../defineViewer";
import { MarkdownView } from "./MarkdownView";

export const viewer = defineViewer("markdown", MarkdownView);
