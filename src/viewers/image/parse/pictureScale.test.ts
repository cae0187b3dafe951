import { describe, expect, it } from "vitest";

import {
  type SizeMode,
  centreOf,
  decodeFailure,
  isPixelated,
  pictureScale,
  pictureSize,
  scrollFor,
  shownPicture,
  sizeEntries,
  svgHasOwnSize,
} from "./pictureScale";

describe("shown size", () => {
  // [name, natural w, natural h, mode, zoom, area w, area h, shown w, shown h, draggable]
  const cases: [string, number, number, SizeMode, number, number, number, number, number, boolean][] = [
    ["large photo fitted by height", 4000, 3000, "fit", 1, 800, 600, 757, 568, false],
    ["large photo at actual size", 4000, 3000, "actual", 1, 800, 600, 4000, 3000, true],
    ["wide banner fitted by width", 3000, 300, "fit", 1, 800, 600, 768, 77, false],
    ["small icon is not enlarged", 16, 16, "fit", 1, 800, 600, 16, 16, false],
    ["small icon at zoom 3", 16, 16, "fit", 3, 800, 600, 48, 48, false],
    ["fit times a zoom step", 4000, 3000, "fit", 2, 800, 600, 1515, 1136, true],
    ["fit below the zoom step's room", 4000, 3000, "fit", 0.5, 800, 600, 379, 284, false],
    ["area not measured yet", 4000, 3000, "fit", 1, 0, 0, 4000, 3000, true],
    ["tiny area floors the fit at 0.01", 4000, 3000, "fit", 1, 20, 20, 40, 30, true],
    ["exactly filling the room", 768, 568, "fit", 1, 800, 600, 768, 568, false],
    ["one pixel over the slack", 770, 100, "actual", 1, 800, 600, 770, 100, true],
    ["unknown size keeps the zoom", 0, 0, "fit", 1.5, 100, 100, 450, 225, true],
  ];
  it.each(cases)("%s", (_name, nw, nh, mode, zoom, aw, ah, sw, sh, drag) => {
    const area = { width: aw, height: ah };
    const size = pictureSize(nw, nh);
    const shown = shownPicture(size, pictureScale(mode, zoom, size, area), area);
    expect(shown).toEqual({ width: sw, height: sh, draggable: drag });
  });

  it("fits a large photo at about 0.189", () => {
    const size = pictureSize(4000, 3000);
    expect(pictureScale("fit", 1, size, { width: 800, height: 600 })).toBeCloseTo(568 / 3000, 6);
  });
});

describe("picture details", () => {
  it.each([
    // [natural w, natural h, statistics line]
    [640, 480, ["640 \u00d7 480 pixels"]],
    [0, 0, []],
    [300, 0, []],
  ])("%i x %i reports %j", (w, h, want) => {
    expect(sizeEntries(pictureSize(w, h))).toEqual(want);
  });

  it.each([
    // [scale, ext, pixelated]
    [3, "png", true],
    [2.5, "png", false],
    [3, "svg", false],
  ] as const)("scale %d %s pixelated: %s", (scale, ext, want) => {
    expect(isPixelated(scale, ext)).toBe(want);
  });

  it.each([
    // [ext, message]
    ["heic", "This picture format can't be shown on this system yet."],
    ["tiff", "This picture format can't be shown on this system yet."],
    ["jxl", "This picture format can't be shown on this system yet."],
    ["png", "This picture could not be opened. The file may be damaged."],
    ["svg", "This picture could not be opened. The file may be damaged."],
  ])("decode failure of .%s", (ext, want) => {
    expect(decodeFailure(ext)).toBe(want);
  });
});

describe("svgHasOwnSize", () => {
  it.each([
    // [root element, has its own size]
    ['<svg xmlns="http://www.w3.org/2000/svg" width="300" height="150">', true],
    ["<?xml version='1.0'?>\n<!-- a comment -->\n<svg width='2in' height = '1in' viewBox='0 0 2 1'>", true],
    ['<svg viewBox="0 0 10 10">', false],
    ['<svg width="100%" height="100%">', false],
    ['<svg width="300">', false],
    ['<svg stroke-width="3" viewBox="0 0 1 1">', false],
    ["<html>not a picture</html>", false],
  ])("%s", (text, want) => {
    expect(svgHasOwnSize(text)).toBe(want);
  });
});

describe("keeping the point in view", () => {
  it("puts the same relative point back in the centre after a resize", () => {
    const before = { scrollLeft: 300, scrollTop: 100, scrollWidth: 2000, scrollHeight: 1000, clientWidth: 400, clientHeight: 200 };
    const focus = centreOf(before);
    expect(focus).toEqual({ x: 0.25, y: 0.2 });
    const after = scrollFor(focus, { scrollWidth: 4000, scrollHeight: 2000, clientWidth: 400, clientHeight: 200 });
    expect(after).toEqual({ left: 800, top: 300 });
  });

  it("starts in the middle when nothing scrolls", () => {
    const box = { scrollLeft: 0, scrollTop: 0, scrollWidth: 0, scrollHeight: 0, clientWidth: 0, clientHeight: 0 };
    expect(centreOf(box)).toEqual({ x: 0.5, y: 0.5 });
  });
});
