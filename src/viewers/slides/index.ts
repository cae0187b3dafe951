import { defineViewer } from "../defineViewer";
import { SlidesView } from "./SlidesView";

export const viewer = defineViewer("slides", SlidesView);
