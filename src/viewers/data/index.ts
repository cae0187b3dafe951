import { defineViewer } from "../defineViewer";
import { DataView } from "./DataView";

export const viewer = defineViewer("data", DataView);
