import { defineViewer } from "../defineViewer";
import { FontView } from "./FontView";

export const viewer = defineViewer("font", FontView);
