// Parses STL, PLY and OBJ models away from the window.
import { sourceBytes } from "../services/byteSource";
import { parseModel, transferables } from "./modelParse";
import type { ModelAnswer, ModelRequest } from "./modelClient";

self.onmessage = async (event: MessageEvent<ModelRequest>) => {
  const { id, source, ext } = event.data;
  const post = (answer: ModelAnswer, transfer: ArrayBuffer[] = []) =>
    (self as unknown as Worker).postMessage(answer, transfer);
  try {
    const parts = parseModel(await sourceBytes(source), ext);
    post({ id, parts }, transferables(parts));
  } catch (error) {
    post({ id, error: error instanceof Error ? error.message : String(error) });
  }
};
