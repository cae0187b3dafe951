import { describe, expect, it } from "vitest";

import { RenderQueue } from "./renderQueue";

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("RenderQueue", () => {
  it("runs one job at a time, nearest first, and skips withdrawn ones", async () => {
    const queue = new RenderQueue();
    const order: number[] = [];
    const gates: (() => void)[] = [];
    const job = (n: number) => () => {
      order.push(n);
      return new Promise<void>((resolve) => gates.push(resolve));
    };
    let current = 5;
    const near = (n: number) => () => Math.abs(n - current);

    queue.add(near(0), job(0)); // starts at once: nothing else waits
    queue.add(near(3), job(3));
    const withdraw = queue.add(near(6), job(6));
    queue.add(near(9), job(9));
    expect(order).toEqual([0]);

    withdraw();
    current = 9; // the reader moved on while page 0 was drawn
    gates.shift()!();
    await tick();
    expect(order).toEqual([0, 9]);

    gates.shift()!();
    await tick();
    expect(order).toEqual([0, 9, 3]);
  });

  it("moves on after a job fails", async () => {
    const queue = new RenderQueue();
    const order: string[] = [];
    queue.add(() => 0, async () => {
      order.push("fails");
      throw new Error("broken page");
    });
    queue.add(() => 1, async () => {
      order.push("next");
    });
    await tick();
    expect(order).toEqual(["fails", "next"]);
  });
});
