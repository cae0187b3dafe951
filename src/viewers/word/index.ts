import { defineViewer } from "../defineViewer";
import { WordView } from "./WordView";

export const viewer = defineViewer("word", WordView);
