import { defineViewer } from "../defineViewer";
import { CodeView } from "./CodeView";

export const viewer = defineViewer("code", CodeView);
