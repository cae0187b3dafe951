import { defineViewer } from "../defineViewer";
import { Fb2View } from "./Fb2View";

export const viewer = defineViewer("fb2", Fb2View);
