import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { PlainView } from "./PlainView";

let frames: FrameRequestCallback[] = [];

beforeEach(() => {
  frames = [];
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

async function drawFrame() {
  await act(async () => {
    const due = frames;
    frames = [];
    for (const callback of due) callback(0);
    await Promise.resolve();
  });
}

const numbered = (count: number) => Array.from({ length: count }, (_, i) => `line ${i + 1}\n`).join("");

describe("plain text", () => {
  it("a long text shows its first block at once and is whole after some frames", async () => {
    const text = numbered(5_000);
    const { container } = render(<PlainView text={text} />);
    const code = container.querySelector("code")!;
    expect(code.textContent).toBe(numbered(100));
    for (let i = 0; i < 20 && code.textContent !== text; i++) await drawFrame();
    expect(code.textContent).toBe(text);
    expect(container.querySelectorAll(".plain-block")).toHaveLength(50);
  });

  it.each([
    ["an empty text", "", 0],
    ["one line", "one line", 0],
    ["100 lines", numbered(100), 0],
    ["101 lines", numbered(101), 2],
  ])("%s shows whole with %i blocks", async (_, text, blocks) => {
    const { container } = render(<PlainView text={text} />);
    await drawFrame();
    expect(container.querySelector("code")!.textContent).toBe(text);
    expect(container.querySelectorAll(".plain-block")).toHaveLength(blocks);
  });
});
