import { defineViewer } from "../defineViewer";
import { ImageView } from "./ImageView";

export const viewer = defineViewer("image", ImageView);
