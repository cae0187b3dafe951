import { describe, expect, it, vi } from "vitest";

import { workerOrWindow } from "./workerOrWindow";

/** A worker stand-in: answers doubled numbers, or fails on a negative one. */
class FakeWorker {
  onmessage: ((e: { data: unknown }) => void) | null = null;
  onerror: ((e: { preventDefault(): void }) => void) | null = null;
  terminated = false;
  postMessage(data: { id: number; n: number }) {
    queueMicrotask(() => {
      if (data.n < 0) this.onerror?.({ preventDefault() {} });
      else this.onmessage?.({ data: { id: data.id, doubled: data.n * 2 } });
    });
  }
  terminate() {
    this.terminated = true;
  }
}

function client(start: () => Worker) {
  const inWindow = vi.fn(async (n: number) => n * 10);
  const run = workerOrWindow<number, number, { id: number; doubled: number }>({
    start,
    inWindow,
    message: (id, n) => ({ data: { id, n } }),
    answer: (a) => ({ id: a.id, value: a.doubled }),
  });
  return { run, inWindow };
}

describe("workerOrWindow", () => {
  it("answers from the worker by id", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const { run, inWindow } = client(() => new FakeWorker() as unknown as Worker);
    expect(await Promise.all([run(1), run(2)])).toEqual([2, 4]);
    expect(inWindow).not.toHaveBeenCalled();
  });

  it("runs the failed request and every later one in the window", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const { run, inWindow } = client(() => new FakeWorker() as unknown as Worker);
    expect(await run(-1)).toBe(-10);
    expect(await run(3)).toBe(30);
    expect(inWindow).toHaveBeenCalledTimes(2);
  });

  it("runs in the window when no worker can start", async () => {
    vi.stubGlobal("Worker", FakeWorker);
    const { run } = client(() => {
      throw new Error("no workers here");
    });
    expect(await run(4)).toBe(40);
  });
});
