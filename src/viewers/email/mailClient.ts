// Parses messages in a worker; when the worker cannot run, on this thread.
import type { MailMessage } from "./parse/message";

type Answer = { ok: true; message: MailMessage } | { ok: false; error: string };

let workerBroken = false;

function inWorker(bytes: ArrayBuffer): Promise<MailMessage> {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL("./mail.worker.ts", import.meta.url), { type: "module" });
    worker.onmessage = (event: MessageEvent<Answer>) => {
      worker.terminate();
      if (event.data.ok) resolve(event.data.message);
      else reject(new Error(event.data.error));
    };
    worker.onerror = (event) => {
      event.preventDefault();
      worker.terminate();
      reject(new WorkerFailure());
    };
    worker.postMessage(bytes);
  });
}

class WorkerFailure extends Error {}

export async function parseMail(bytes: ArrayBuffer): Promise<MailMessage> {
  if (!workerBroken && typeof Worker !== "undefined") {
    try {
      // the worker takes a copy; the caller keeps its bytes
      return await inWorker(bytes.slice(0));
    } catch (e) {
      if (!(e instanceof WorkerFailure)) throw e;
      workerBroken = true;
    }
  }
  const { parseMessage } = await import("./parseMessage");
  return parseMessage(bytes);
}
