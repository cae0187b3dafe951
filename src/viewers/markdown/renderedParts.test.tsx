import { act, cleanup, render } from "@testing-library/react";
import { useCallback, useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { useRenderedParts, type PartSource } from "./renderedParts";

let clock = 0;
let frames: FrameRequestCallback[] = [];

beforeEach(() => {
  clock = 0;
  frames = [];
  vi.spyOn(performance, "now").mockImplementation(() => clock);
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
});

afterEach(cleanup);

/** Parts that each take `cost` ms of the fake clock. */
function partsCosting(count: number, cost: number): PartSource {
  let given = 0;
  return {
    get done() {
      return given >= count;
    },
    next() {
      clock += cost;
      return `<p>part ${given++}</p>`;
    },
    estimate: () => "10em",
  };
}

function Parts({ source }: { source: PartSource }) {
  const ref = useRef<HTMLDivElement>(null);
  const make = useCallback(() => source, [source]);
  useRenderedParts(ref, make, "light", () => {});
  return <div ref={ref} />;
}

/** Draws one frame, then lets the tasks it starts run. */
async function drawFrame() {
  await act(async () => {
    const due = frames;
    frames = [];
    for (const callback of due) callback(clock);
    await new Promise((resolve) => setTimeout(resolve, 30));
  });
}

const partsIn = (root: HTMLElement) => root.querySelectorAll(".rendered-part").length;

describe("rendered parts", () => {
  // [cost of each part in ms, parts in after the first frame]
  it.each([
    [15, 1 + 2],
    [25, 1 + 1],
    [60, 1 + 1],
  ])("parts of %i ms go in between frames only while the next one fits 40 ms", async (cost, expected) => {
    const { container } = render(<Parts source={partsCosting(20, cost)} />);
    expect(partsIn(container)).toBe(1);
    await drawFrame();
    expect(partsIn(container)).toBe(expected);
  });

  it("makes later parts bigger while they are cheap, and keeps a frame's parts within 40 ms", async () => {
    // each part costs 1 ms, and 2 ms for each usual size it holds
    const asked: number[] = [];
    const source: PartSource = {
      get done() {
        return asked.length >= 50;
      },
      next(units = 1) {
        asked.push(units);
        clock += 1 + 2 * units;
        return `<p>part ${asked.length}</p>`;
      },
      estimate: () => "10em",
    };
    render(<Parts source={source} />);
    const before = clock;
    await drawFrame();
    expect(asked[1]).toBe(1);
    expect(Math.max(...asked)).toBe(4);
    expect(clock - before).toBeLessThanOrEqual(40);
    expect(asked.length).toBeGreaterThan(3);
  });
});
