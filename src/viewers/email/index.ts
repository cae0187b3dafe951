import { defineViewer } from "../defineViewer";
import { EmailView } from "./EmailView";

export const viewer = defineViewer("email", EmailView);
