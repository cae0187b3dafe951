// The colouring worker: grammars run here, so the window never waits for
// them. Requests carry an id; a "cancel" stops a file's colouring at its
// next batch.

import { colourBlockHere, colourLineBatches } from "./colourCore";
import type { ColourReply, ColourRequest } from "./colourProtocol";
import { loadFor } from "./engine";

const cancelled = new Set<number>();
const post = (reply: ColourReply) => self.postMessage(reply);

self.onmessage = async (event: MessageEvent<ColourRequest>) => {
  const request = event.data;
  if (request.kind === "cancel") {
    cancelled.add(request.id);
    return;
  }
  if (request.kind === "prepare") {
    // Failures show when the colouring itself asks.
    loadFor(request.language, request.scheme).catch(() => {});
    return;
  }
  const { id } = request;
  try {
    if (request.kind === "lines") {
      const done = await colourLineBatches(
        request.lines,
        request.language,
        request.scheme,
        () => cancelled.has(id),
        (start, end, html, fg) => post({ id, kind: "batch", start, end, html, fg }),
      );
      post({ id, kind: "done", coloured: done });
    } else {
      const html = await colourBlockHere(request.text, request.language, request.scheme);
      post({ id, kind: "block", html });
    }
  } catch (error) {
    post({ id, kind: "failed", message: error instanceof Error ? error.message : String(error) });
  } finally {
    cancelled.delete(id);
  }
};
