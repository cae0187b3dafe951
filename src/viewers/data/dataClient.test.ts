import { describe, expect, it } from "vitest";

import { DataFile, FileUnread } from "./dataClient";
import type { DataAnswer, DataRequest } from "./messages";

/** A worker that answers an open request with the given answer. */
function workerAnswering(answer: { type: DataAnswer["type"]; message: string }) {
  const worker = {
    onmessage: null as ((event: MessageEvent<DataAnswer>) => void) | null,
    onerror: null,
    terminated: false,
    posted: [] as DataRequest[],
    postMessage(request: DataRequest) {
      this.posted.push(request);
      queueMicrotask(() => this.onmessage?.({ data: { ...answer, id: request.id } } as MessageEvent<DataAnswer>));
    },
    terminate() {
      this.terminated = true;
    },
  };
  return worker;
}

describe("opening a data file", () => {
  it("gives a FileUnread when the worker could not fetch the bytes, and ends the worker", async () => {
    const worker = workerAnswering({ type: "unread", message: "Could not read the file (404)." });
    const opening = DataFile.open("http://127.0.0.1:1/f", "db", worker as unknown as Worker);
    await expect(opening).rejects.toThrow(FileUnread);
    await expect(opening).rejects.toThrow("Could not read the file (404).");
    expect(worker.posted[0]).toMatchObject({ type: "open", source: "http://127.0.0.1:1/f", ext: "db" });
    expect(worker.terminated).toBe(true);
  });

  it("gives a plain failure when the file was read but not understood", async () => {
    const worker = workerAnswering({ type: "failed", message: "file is not a database" });
    const failure = await DataFile.open(new ArrayBuffer(4), "db", worker as unknown as Worker).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(Error);
    expect(failure).not.toBeInstanceOf(FileUnread);
  });
});
