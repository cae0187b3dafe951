import { defineViewer } from "../defineViewer";
import { DiagramView } from "./DiagramView";

export const viewer = defineViewer("diagram", DiagramView);
