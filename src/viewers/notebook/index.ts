import { defineViewer } from "../defineViewer";
import { NotebookView } from "./NotebookView";

export const viewer = defineViewer("notebook", NotebookView);
