import { describe, expect, it } from "vitest";
import { driftedEnough, durationText, fitVideo, resumeAt } from "./mediaTime";

describe("durationText", () => {
  // [seconds, text]
  const cases: [number, string][] = [
    [0, "0:00"],
    [7, "0:07"],
    [7.9, "0:07"],
    [65, "1:05"],
    [185, "3:05"],
    [3599.5, "59:59"],
    [3600, "1:00:00"],
    [3723, "1:02:03"],
    [3725, "1:02:05"],
    [36000 + 61, "10:01:01"],
  ];
  it.each(cases)("%s s reads %s", (seconds, text) => {
    expect(durationText(seconds)).toBe(text);
  });
});

describe("position memory", () => {
  // [remembered, duration, seek to]
  const resume: [number, number, number | null][] = [
    [0, 120, null],
    [90, 120, 90],
    [120, 120, null],
    [130, 120, null],
    [90, Number.NaN, null],
    [90, Infinity, 90],
  ];
  it.each(resume)("remembered %s of %s resumes at %s", (r, d, want) => {
    expect(resumeAt(r, d)).toBe(want);
  });

  // [current, remembered, remember]
  const drift: [number, number, boolean][] = [
    [2, 0, false],
    [2.01, 0, true],
    [10, 12.5, true],
    [11, 12.5, false],
  ];
  it.each(drift)("at %s with %s remembered: %s", (c, r, want) => {
    expect(driftedEnough(c, r)).toBe(want);
  });
});

describe("fitVideo", () => {
  // [video, area, zoom, drawn size]
  const cases: [
    [number, number],
    [number, number],
    number,
    [number, number] | null,
  ][] = [
    [[1920, 1080], [800, 600], 1, [768, 432]],
    [[1920, 1080], [800, 600], 2, [1536, 864]],
    [[640, 360], [1200, 900], 1, [640, 360]],
    [[640, 360], [1200, 900], 1.5, [960, 540]],
    [[1000, 4000], [1000, 232], 1, [50, 200]],
    [[1920, 1080], [40, 40], 1, [96, 54]],
    [[0, 0], [800, 600], 1, null],
    [[1920, 1080], [0, 0], 1, null],
  ];
  it.each(cases)("%j in %j at zoom %s", (v, a, zoom, want) => {
    const got = fitVideo(
      { width: v[0], height: v[1] },
      { width: a[0], height: a[1] },
      zoom,
    );
    expect(got && [got.width, got.height]).toEqual(want);
  });
});
