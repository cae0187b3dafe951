// Parses STL, PLY and OBJ models away from the window.
import { parseModel, transferables } from "./modelParse";
import type { ModelAnswer, ModelRequest } from "./modelClient";

self.onmessage = (event: MessageEvent<ModelRequest>) => {
  const { id, bytes, ext } = event.data;
  const post = (answer: ModelAnswer, transfer: ArrayBuffer[] = []) =>
    (self as unknown as Worker).postMessage(answer, transfer);
  try {
    const parts = parseModel(bytes, ext);
    post({ id, parts }, transferables(parts));
  } catch (error) {
    post({ id, error: error instanceof Error ? error.message : String(error) });
  }
};
