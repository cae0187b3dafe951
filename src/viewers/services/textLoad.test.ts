import { afterEach, describe, expect, it, vi } from "vitest";

import type { TextLoadAnswer, TextLoadRequest } from "./textLoad.worker";

/** The one worker the loader starts; the test answers for it. */
class FakeWorker {
  static last: FakeWorker;
  onmessage: ((event: MessageEvent<TextLoadAnswer>) => void) | null = null;
  onerror: ((event: { preventDefault(): void }) => void) | null = null;
  posted: TextLoadRequest[] = [];
  constructor() {
    FakeWorker.last = this;
  }
  postMessage(request: TextLoadRequest) {
    this.posted.push(request);
  }
  terminate() {}
  answer(data: TextLoadAnswer) {
    this.onmessage?.({ data } as MessageEvent<TextLoadAnswer>);
  }
}

async function freshLoader() {
  vi.resetModules();
  vi.stubGlobal("Worker", FakeWorker);
  return import("./textLoad");
}

afterEach(() => vi.unstubAllGlobals());

describe("text loader", () => {
  it("gives the worker's text, then its counts once", async () => {
    const { loadText, knownCounts } = await freshLoader();
    const loading = loadText("http://127.0.0.1:1/a.txt");
    const worker = FakeWorker.last;
    const { id, url } = worker.posted[0]!;
    expect(url).toBe("http://127.0.0.1:1/a.txt");
    worker.answer({ id, text: "one two\nthree" });
    const text = await loading;
    expect(text).toBe("one two\nthree");
    const counts = knownCounts(text!);
    worker.answer({ id, counts: { words: 3, lines: 2 } });
    await expect(counts).resolves.toEqual({ words: 3, lines: 2 });
    expect(knownCounts(text!)).toBeUndefined();
  });

  it("answers null for what the host should read, and keeps no counts for it", async () => {
    const { loadText, knownCounts } = await freshLoader();
    const loading = loadText("http://127.0.0.1:1/b.bin");
    FakeWorker.last.answer({ id: FakeWorker.last.posted[0]!.id, text: null });
    expect(await loading).toBeNull();
    expect(knownCounts("")).toBeUndefined();
  });

  it("when the worker fails, waiting loads answer null, counts fail, and later loads go to the host", async () => {
    const { loadText, knownCounts } = await freshLoader();
    const first = loadText("http://127.0.0.1:1/c.txt");
    const second = loadText("http://127.0.0.1:1/d.txt");
    const worker = FakeWorker.last;
    worker.answer({ id: worker.posted[0]!.id, text: "c" });
    expect(await first).toBe("c");
    const counts = knownCounts("c");
    worker.onerror?.({ preventDefault() {} });
    expect(await second).toBeNull();
    await expect(counts).rejects.toThrow();
    expect(await loadText("http://127.0.0.1:1/e.txt")).toBeNull();
    expect(FakeWorker.last).toBe(worker);
  });
});
