import { defineViewer } from "../defineViewer";
import { AudioView } from "../media/AudioView";

export const viewer = defineViewer("audio", AudioView);
