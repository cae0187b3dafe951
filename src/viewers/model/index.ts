import { defineViewer } from "../defineViewer";
import { ModelView } from "./ModelView";

export const viewer = defineViewer("model", ModelView);
