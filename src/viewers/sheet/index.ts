import { defineViewer } from "../defineViewer";
import { SheetView } from "./SheetView";

export const viewer = defineViewer("sheet", SheetView);
