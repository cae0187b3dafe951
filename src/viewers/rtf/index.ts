import { defineViewer } from "../defineViewer";
import { RtfView } from "./RtfView";

export const viewer = defineViewer("rtf", RtfView);
