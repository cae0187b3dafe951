import { parsePptx } from "./parsePptx";

self.onmessage = (event: MessageEvent<ArrayBuffer>) => {
  parsePptx(event.data).then(
    (deck) => self.postMessage({ ok: true, deck }),
    (error: unknown) =>
      self.postMessage({ ok: false, message: error instanceof Error ? error.message : String(error) }),
  );
};
