import { describe, expect, it } from "vitest";

import {
  type AnnotationLike,
  type DestinationSource,
  type OutlineNode,
  actionPage,
  currentEntry,
  destinationTarget,
  flattenOutline,
  isExternalUrl,
  linkBoxes,
  openFailureText,
  withPages,
} from "./navigation";

// Letter pages, no rotation: page y grows upwards, viewport y downwards.
const toViewport = (x: number, y: number) => [x, 792 - y];
const ref = (num: number) => ({ num, gen: 0 });
const source: DestinationSource = {
  getDestination: async (name) =>
    ({ intro: [ref(2), { name: "XYZ" }, 0, 396, null], gone: null })[name] ?? null,
  getPageIndex: async (r) => {
    const num = (r as { num?: number }).num;
    if (num === undefined) throw new Error("bad reference");
    return num;
  },
  viewport: async () => ({ height: 792, toViewport }),
};

describe("linkBoxes", () => {
  const annotations: AnnotationLike[] = [
    { subtype: "Link", rect: [72, 700, 172, 720], url: "https://example.org/" },
    { subtype: "Link", rect: [172, 100, 72, 80], dest: "intro" },
    { subtype: "Link", rect: [0, 0, 10, 10], action: "NextPage", url: 42 },
    { subtype: "Link", rect: [0, 0, 10, 10] },
    { subtype: "Link", rect: "0 0 10 10", url: "https://x/" },
    { subtype: "Widget", rect: [0, 0, 10, 10], url: "https://x/" },
  ];
  it("keeps links with a target and converts their rectangles", () => {
    expect(linkBoxes(annotations, toViewport)).toEqual([
      { x: 72, y: 72, w: 100, h: 20, url: "https://example.org/" },
      { x: 72, y: 692, w: 100, h: 20, dest: "intro" },
      { x: 0, y: 782, w: 10, h: 10, action: "NextPage" },
    ]);
  });
});

describe("following links", () => {
  // [url, opens outside]
  it.each([
    ["https://example.org/a", true],
    ["HTTP://example.org/", true],
    ["mailto:someone@example.org", true],
    ["ftp://example.org/file", false],
    ["file:///etc/passwd", false],
    ["javascript:alert(1)", false],
    ["", false],
  ])("%s opens outside: %s", (url, want) => {
    expect(isExternalUrl(url)).toBe(want);
  });

  // [action, page at top, count, page]
  it.each([
    ["FirstPage", 5, 10, 0],
    ["LastPage", 5, 10, 9],
    ["NextPage", 5, 10, 6],
    ["PrevPage", 5, 10, 4],
    ["Print", 5, 10, null],
  ] as const)("%s from page %d", (action, top, count, want) => {
    expect(actionPage(action, top, count)).toBe(want);
  });

  // [name, destination, target]
  const cases: [string, unknown, { page: number; frac: number } | null][] = [
    ["XYZ halfway down", [ref(3), { name: "XYZ" }, 0, 396, 0], { page: 3, frac: 0.5 }],
    ["XYZ above the page clamps to 0", [ref(3), { name: "XYZ" }, 0, 900, 0], { page: 3, frac: 0 }],
    ["XYZ below the page clamps to 1", [ref(3), { name: "XYZ" }, 0, -50, 0], { page: 3, frac: 1 }],
    ["XYZ without a top", [ref(3), { name: "XYZ" }, null, null, null], { page: 3, frac: 0 }],
    ["FitH", [ref(1), { name: "FitH" }, 792], { page: 1, frac: 0 }],
    ["FitBH", [ref(1), { name: "FitBH" }, 198], { page: 1, frac: 0.75 }],
    ["Fit goes to the top", [ref(4), { name: "Fit" }], { page: 4, frac: 0 }],
    ["page given as an index", [7, { name: "Fit" }], { page: 7, frac: 0 }],
    ["named destination", "intro", { page: 2, frac: 0.5 }],
    ["named destination that resolves to nothing", "gone", null],
    ["empty list", [], null],
    ["not a list", { num: 1 }, null],
  ];
  it.each(cases)("%s", async (_name, dest, want) => {
    expect(await destinationTarget(dest, source)).toEqual(want);
  });
});

describe("outline", () => {
  const tree: OutlineNode[] = [
    { title: "One", dest: [ref(0), { name: "Fit" }], items: [{ title: "One.a", dest: "intro" }] },
    { title: "Two", dest: null, items: [{ title: "Two.a", dest: [{ bad: 1 }, { name: "Fit" }], items: [{ title: "", dest: [5] }] }] },
    { title: "Three", dest: [ref(8)] },
  ];

  it("walks depth first in document order and resolves pages", async () => {
    const entries = await withPages(flattenOutline(tree), source);
    expect(entries.map((e) => [e.title, e.depth, e.page])).toEqual([
      ["One", 0, 0],
      ["One.a", 1, 2],
      ["Two", 0, undefined],
      ["Two.a", 1, undefined],
      ["", 2, 5],
      ["Three", 0, 8],
    ]);
  });

  it("stops at the cap", () => {
    const big: OutlineNode[] = Array.from({ length: 10_000 }, (_, i) => ({ title: `Item ${i}`, items: [{ title: `Child ${i}` }] }));
    const entries = flattenOutline(big);
    expect(entries).toHaveLength(3000);
    expect(entries.at(-1)).toMatchObject({ title: "Child 1499", depth: 1 });
  });

  // [current page, entry index]
  it.each([
    [0, 0],
    [1, 0],
    [2, 1],
    [6, 4],
    [8, 5],
    [100, 5],
  ])("page %d marks entry %d", async (page, want) => {
    const entries = await withPages(flattenOutline(tree), source);
    expect(currentEntry(entries, page)).toBe(want);
  });

  it("marks nothing before the first entry's page", () => {
    expect(currentEntry([{ title: "x", depth: 0, target: null, page: 3 }], 1)).toBeUndefined();
  });
});

describe("openFailureText", () => {
  const named = (name: string, message = "whatever") => Object.assign(new Error(message), { name });
  // [error, text]
  it.each([
    [named("PasswordException"), "This PDF is locked with a password. Quillfern can't open locked PDFs yet."],
    [named("InvalidPDFException"), "This file is not a PDF, or it is damaged."],
    [named("ResponseException"), "Could not read this file."],
    [named("MissingPDFException"), "Could not read this file."],
    [named("UnknownErrorException", "Bad XRef entry"), "Could not open this PDF. Bad XRef entry"],
    ["worker went away", "Could not open this PDF. worker went away"],
  ])("%s", (error, want) => {
    expect(openFailureText(error)).toBe(want);
  });
});
