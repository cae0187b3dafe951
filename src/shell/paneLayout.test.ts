import { describe, expect, it } from "vitest";

import {
  closePane,
  closeReplacement,
  openBesideRule,
  setPaneZoom,
  showRule,
  splitToggle,
} from "./paneLayout";
import type { PaneLayout } from "./paneLayout";

// Layouts are written as [paths of the panes, focus, zoom of each pane].
type Shape = { paths: (string | null)[]; focus: number; zooms?: number[] };

function layout({ paths, focus, zooms }: Shape): PaneLayout {
  return {
    panes: paths.map((path, i) => ({ id: 100 + i, path, zoom: zooms?.[i] ?? 1 })),
    focus,
  };
}

function shape(l: PaneLayout): Shape {
  return { paths: l.panes.map((p) => p.path), focus: l.focus, zooms: l.panes.map((p) => p.zoom) };
}

const docs = (...paths: string[]) => paths.map((path) => ({ path }));

describe("show rule", () => {
  // [before, path, after]
  const cases: [Shape, string, Shape][] = [
    [{ paths: [null], focus: 0 }, "a", { paths: ["a"], focus: 0 }],
    [{ paths: ["a"], focus: 0 }, "b", { paths: ["b"], focus: 0 }],
    [{ paths: ["a", "b"], focus: 0 }, "b", { paths: ["a", "b"], focus: 1 }],
    [{ paths: ["a", "b"], focus: 1 }, "c", { paths: ["a", "c"], focus: 1 }],
  ];
  it.each(cases)("%j + %s", (before, path, after) => {
    expect(shape(showRule(layout(before), path))).toMatchObject(after);
  });
});

describe("open-beside rule", () => {
  const cases: [Shape, string, Shape][] = [
    // the focused pane already shows it
    [{ paths: ["a"], focus: 0 }, "a", { paths: ["a"], focus: 0 }],
    // one pane: a second one with pane 0's zoom
    [{ paths: ["a"], focus: 0, zooms: [1.5] }, "b", { paths: ["a", "b"], focus: 1, zooms: [1.5, 1.5] }],
    // two panes: the other one shows it and takes the focus
    [{ paths: ["a", "b"], focus: 0 }, "c", { paths: ["a", "c"], focus: 1 }],
    [{ paths: ["a", "b"], focus: 1 }, "a", { paths: ["a", "b"], focus: 0 }],
  ];
  it.each(cases)("%j + %s", (before, path, after) => {
    expect(shape(openBesideRule(layout(before), path))).toMatchObject(after);
  });

  it("gives an added pane a new id", () => {
    const next = openBesideRule(layout({ paths: ["a"], focus: 0 }), "b");
    expect(next.panes[1]!.id).not.toBe(next.panes[0]!.id);
  });
});

describe("split toggle", () => {
  // [before, documents, after]
  const cases: [Shape, string[], Shape][] = [
    [{ paths: ["a", "b"], focus: 1, zooms: [1, 2] }, ["a", "b"], { paths: ["b"], focus: 0, zooms: [2] }],
    [{ paths: ["b"], focus: 0, zooms: [0.75] }, ["a", "b", "c"], { paths: ["b", "c"], focus: 1, zooms: [0.75, 0.75] }],
    [{ paths: ["c"], focus: 0 }, ["a", "b", "c"], { paths: ["c", "a"], focus: 1 }],
    [{ paths: ["a"], focus: 0 }, ["a"], { paths: ["a", null], focus: 1 }],
    [{ paths: [null], focus: 0 }, ["a", "b"], { paths: [null, "a"], focus: 1 }],
  ];
  it.each(cases)("%j with %j", (before, documents, after) => {
    expect(shape(splitToggle(layout(before), docs(...documents)))).toMatchObject(after);
  });
});

describe("close pane and zoom", () => {
  it("keeps the other pane as the only, focused one", () => {
    expect(shape(closePane(layout({ paths: ["a", "b"], focus: 1 }), 0))).toMatchObject({
      paths: ["b"],
      focus: 0,
    });
    const one = layout({ paths: ["a"], focus: 0 });
    expect(closePane(one, 0)).toBe(one);
  });

  it("changes only that pane's zoom", () => {
    const next = setPaneZoom(layout({ paths: ["a", "b"], focus: 0, zooms: [1, 1] }), 1, 2.5);
    expect(shape(next).zooms).toEqual([1, 2.5]);
  });
});

describe("close replacement", () => {
  // [before, closed path, documents left, index the closed one had, after]
  const cases: [string, Shape, string, string[], number, Shape][] = [
    ["the last one shows the one before", { paths: ["c"], focus: 0 }, "c", ["a", "b"], 2, { paths: ["b"], focus: 0 }],
    ["the next one comes first", { paths: ["b"], focus: 0 }, "b", ["a", "c"], 1, { paths: ["c"], focus: 0 }],
    ["the only one leaves an empty pane", { paths: ["a"], focus: 0 }, "a", [], 0, { paths: [null], focus: 0 }],
    ["a shown one is skipped", { paths: ["b", "c"], focus: 0 }, "b", ["a", "c", "d"], 1, { paths: ["d", "c"], focus: 0 }],
    ["backwards from the nearest", { paths: ["c", "d"], focus: 1 }, "d", ["a", "b", "c"], 3, { paths: ["c", "b"], focus: 1 }],
    ["nothing left for a second pane removes it", { paths: ["a", "b"], focus: 0 }, "b", ["a"], 1, { paths: ["a"], focus: 0 }],
    ["the first pane can go too", { paths: ["a", "b"], focus: 1 }, "a", ["b"], 0, { paths: ["b"], focus: 0 }],
    ["an unshown document changes nothing", { paths: ["a", "b"], focus: 1 }, "c", ["a", "b"], 2, { paths: ["a", "b"], focus: 1 }],
  ];
  it.each(cases)("%s", (_, before, closed, left, index, after) => {
    expect(shape(closeReplacement(layout(before), closed, docs(...left), index))).toMatchObject(after);
  });
});
