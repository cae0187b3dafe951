// The engine's parsing worker, one per window. It starts before the engine
// module has loaded, so that the two load side by side; messages sent to it
// meanwhile wait in its queue.
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";

let port: Worker | null = null;

/** The window's worker, started on the first call. */
export function enginePort(): Worker {
  port ??= new Worker(workerUrl, { type: "module" });
  return port;
}
