import { describe, expect, it } from "vitest";

import { clampSlide, counterText, fitScale, keyTarget, nearestFrame } from "./navigation";

const press = (key: string, extra: Partial<{ shiftKey: boolean; ctrlKey: boolean; altKey: boolean; metaKey: boolean }> = {}) => ({
  key,
  shiftKey: false,
  ctrlKey: false,
  altKey: false,
  metaKey: false,
  ...extra,
});

describe("keyTarget", () => {
  it.each([
    // [key, modifiers, target from slide 3 of 10]
    ["ArrowRight", {}, 4],
    ["ArrowDown", {}, 4],
    ["PageDown", {}, 4],
    [" ", {}, 4],
    [" ", { shiftKey: true }, 2],
    ["ArrowLeft", {}, 2],
    ["ArrowUp", {}, 2],
    ["PageUp", {}, 2],
    ["Home", {}, 0],
    ["End", {}, 9],
    ["ArrowRight", { ctrlKey: true }, null],
    [" ", { metaKey: true }, null],
    ["Home", { altKey: true }, null],
    ["a", {}, null],
  ])("%j %j goes to %j", (key, extra, target) => {
    expect(keyTarget(press(key, extra), 3, 10)).toBe(target);
  });
});

describe("fitScale", () => {
  it("fits the slide inside the view less its margins", () => {
    expect(fitScale(992, 1000, 960, 720, 1)).toBe(1);
    expect(fitScale(2000, 400, 960, 720, 1)).toBeCloseTo(0.5);
    expect(fitScale(992, 1000, 960, 720, 2)).toBe(2);
  });

  it("never goes below 0.05 times the zoom", () => {
    expect(fitScale(20, 20, 960, 720, 1)).toBe(0.05);
    expect(fitScale(0, 800, 960, 720, 1.5)).toBeCloseTo(0.075);
  });
});

describe("clampSlide and counterText", () => {
  it.each([
    // [index, count, clamped]
    [5, 3, 2],
    [-1, 3, 0],
    [0, 0, null],
    [-1, 0, null],
  ])("clamps %i into %i slides as %j", (i, count, clamped) => {
    expect(clampSlide(i, count)).toBe(clamped);
  });

  it.each([
    // [current, count, text]
    [0, 1, "1 of 1"],
    [4, 3, "3 of 3"],
    [0, 0, "0 of 0"],
    [0, null, ""],
  ])("slide %i of %j reads %j", (current, count, text) => {
    expect(counterText(current, count)).toBe(text);
  });
});

describe("nearestFrame", () => {
  it("picks the frame nearest to the centre, the first of equals", () => {
    expect(nearestFrame([100, 500, 900], 480)).toBe(1);
    expect(nearestFrame([100, 300], 200)).toBe(0);
    expect(nearestFrame([], 200)).toBe(-1);
  });
});
