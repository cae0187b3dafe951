import { defineViewer } from "../defineViewer";
import { ComicView } from "./ComicView";

export const viewer = defineViewer("comic", ComicView);
