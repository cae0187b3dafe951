import { defineViewer } from "../defineViewer";
import { TextView } from "./TextView";

export const viewer = defineViewer("text", TextView);
