import { type ByteSource, sourceBytes } from "../../services/byteSource";
import { parsePptx } from "./parsePptx";

self.onmessage = (event: MessageEvent<ByteSource>) => {
  sourceBytes(event.data).then(parsePptx).then(
    (deck) => self.postMessage({ ok: true, deck }),
    (error: unknown) =>
      self.postMessage({ ok: false, message: error instanceof Error ? error.message : String(error) }),
  );
};
