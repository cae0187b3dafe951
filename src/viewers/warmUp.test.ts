import { afterEach, describe, expect, it, vi } from "vitest";

import { WARM_VIEWERS, warmFaces, warmUp } from "./warmUp";

afterEach(() => {
  vi.useRealTimers();
});

describe("warming the viewers ahead", () => {
  it("readies one viewer at a time, in order, each after the one before is done", async () => {
    vi.useFakeTimers();
    const started: string[] = [];
    const finish: (() => void)[] = [];
    const step = (id: string) =>
      new Promise<void>((resolve) => {
        started.push(id);
        finish.push(resolve);
      });
    const done = warmUp(step);
    await vi.advanceTimersByTimeAsync(1000);
    expect(started).toEqual(["pdf"]);
    finish[0]!();
    await vi.advanceTimersByTimeAsync(1000);
    expect(started).toEqual(["pdf", "word"]);
    for (let i = 1; i < WARM_VIEWERS.length; i++) {
      finish[i]!();
      await vi.advanceTimersByTimeAsync(1000);
    }
    await done;
    expect(started).toEqual([...WARM_VIEWERS]);
  });

  it("leaves nothing of its sample faces in the page", () => {
    const before = document.body.innerHTML;
    warmFaces();
    expect(document.body.innerHTML).toBe(before);
  });
});
