import { defineViewer } from "../defineViewer";
import { VideoView } from "../media/VideoView";

export const viewer = defineViewer("video", VideoView);
