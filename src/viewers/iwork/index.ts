import { defineViewer } from "../defineViewer";
import { IworkView } from "./IworkView";

export const viewer = defineViewer("iwork", IworkView);
