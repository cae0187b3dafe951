import { defineViewer } from "../defineViewer";
import { OdtView } from "./OdtView";

export const viewer = defineViewer("odt", OdtView);
