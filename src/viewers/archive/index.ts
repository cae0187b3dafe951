import { defineViewer } from "../defineViewer";
import { ArchiveView } from "./ArchiveView";

export const viewer = defineViewer("archive", ArchiveView);
