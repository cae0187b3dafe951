import { describe, expect, it } from "vitest";

import {
  CANVAS_CAP,
  type PageSize,
  layoutSheet,
  pageAt,
  pageTop,
  pixelRatio,
  placeTop,
  scrollState,
} from "./sheetLayout";

const letter: PageSize = { w: 612, h: 792 };
const pages = (n: number, size = letter) => Array.from({ length: n }, () => size);

describe("layoutSheet", () => {
  // [name, sizes, inner width, zoom, scale, tops, height, width]
  const cases: [string, PageSize[], number, number, number, number[], number, number][] = [
    ["two letter pages at full width", pages(2), 1028, 1, 980 / 612, [24, 24 + 1268 + 16], 24 + 1268 + 16 + 1268 + 24, 980 + 48],
    ["narrow desk", pages(1), 660, 1, 1, [24], 24 + 792 + 24, 612 + 48],
    ["zoom multiplies the fit", pages(1), 660, 2, 2, [24], 24 + 1584 + 24, 1224 + 48],
    ["very narrow desk floors the fit", pages(1), 50, 1, 0.1, [24], 24 + 79 + 24, 61 + 48],
    ["desk not measured uses the zoom", pages(1), 0, 1.5, 1.5, [24], 24 + 1188 + 24, 918 + 48],
    [
      "mixed sizes fit the widest",
      [{ w: 400, h: 300 }, { w: 800.4, h: 600.6 }],
      848,
      1,
      800 / 800.4,
      [24, 24 + 300 + 16],
      24 + 300 + 16 + 600 + 24,
      800 + 48,
    ],
  ];
  it.each(cases)("%s", (_name, sizes, inner, zoom, scale, tops, height, width) => {
    const layout = layoutSheet(sizes, inner, zoom);
    expect(layout.scale).toBeCloseTo(scale, 9);
    expect(layout.tops).toEqual(tops);
    expect(layout.height).toBe(height);
    expect(layout.width).toBe(width);
  });
});

describe("pageAt", () => {
  const tops = [24, 124, 224];
  // [y, page]
  it.each([
    [-500, 0],
    [0, 0],
    [115, 0],
    [116, 1],
    [215, 1],
    [216, 2],
    [99999, 2],
  ])("y %d is on page %d", (y, want) => {
    expect(pageAt(tops, y)).toBe(want);
  });
  it("is 0 without pages", () => expect(pageAt([], 50)).toBe(0));
});

describe("scrollState", () => {
  // Ten pages of 100 px (tops 24, 140, 256, ...), a desk 200 px high.
  const layout = layoutSheet(pages(10, { w: 100, h: 100 }), 0, 1);
  const view = (scrollTop: number) => ({ scrollTop, clientHeight: 200, scrollHeight: layout.height });

  it("reads the place, the current page and both windows", () => {
    const s = scrollState(layout, view(256 + 50));
    expect(s.place).toEqual({ page: 2, frac: 0.5 });
    expect(s.current).toBe(3); // 306 + 70 = 376 lies on page 3
    expect(s.windows).toEqual({ first: 0, last: 5, keepFirst: 0, keepLast: 9 });
  });

  it("counts the last page as current at the very end, short pages included", () => {
    const short = layoutSheet([...pages(5, { w: 100, h: 400 }), { w: 100, h: 20 }, { w: 100, h: 20 }], 0, 1);
    const end = short.height - 200;
    expect(scrollState(short, { scrollTop: end, clientHeight: 200, scrollHeight: short.height }).current).toBe(6);
    expect(scrollState(short, { scrollTop: end - 3, clientHeight: 200, scrollHeight: short.height }).current).toBe(4);
  });

  it("keeps a point of a page at the top edge across a zoom change", () => {
    const before = scrollState(layout, view(140 + 25)).place;
    const zoomed = layoutSheet(pages(10, { w: 100, h: 100 }), 0, 2);
    expect(placeTop(zoomed, before)).toBe(zoomed.tops[1]! + 50);
  });

  it("starts a fresh document above the sheet", () => {
    expect(placeTop(layout, { page: 0, frac: -1 })).toBeLessThan(0);
  });
});

describe("pageTop", () => {
  const layout = layoutSheet(pages(3, { w: 100, h: 100 }), 0, 1);
  // [index, frac, scroll top]
  it.each([
    [0, 0, 24 - 8],
    [1, 0, 140 - 8],
    [1, 0.5, 140 + 50],
    [7, 0, 256 - 8],
    [-2, 0, 24 - 8],
  ])("page %d at %d", (index, frac, want) => {
    expect(pageTop(layout, index, frac)).toBe(want);
  });
});

describe("pixelRatio", () => {
  // [device ratio, css width, css height, expected ratio (null: below the device ratio)]
  const cases: [number | undefined, number, number, number | null][] = [
    [2, 980, 1268, 2],
    [undefined, 980, 1268, 1],
    [2, 2940, 3804, null],
    [1, 6000, 8000, null],
  ];
  it.each(cases)("dpr %s for %d x %d", (dpr, w, h, want) => {
    const r = pixelRatio(dpr, w, h);
    if (want !== null) expect(r).toBe(want);
    else expect(r).toBeLessThan(dpr ?? 1);
    expect(Math.floor(w * r) * Math.floor(h * r)).toBeLessThanOrEqual(CANVAS_CAP);
  });
});
