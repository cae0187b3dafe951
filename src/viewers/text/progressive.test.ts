import { describe, expect, it } from "vitest";

import { nextCount } from "./progressive";

describe("progressive counts", () => {
  // [shown, total, step, ramp, next]
  it.each([
    [3, 1000, 40, false, 43],
    [3, 1000, 40, true, 6],
    [6, 1000, 40, true, 12],
    [24, 1000, 40, true, 48],
    [48, 1000, 40, true, 88],
    [0, 1000, 40, true, 1],
    [990, 1000, 40, true, 1000],
  ])("after %i of %i with steps of %i (ramp %s) shows %i", (shown, total, step, ramp, next) => {
    expect(nextCount(shown, total, step, ramp)).toBe(next);
  });
});
