import { describe, expect, it } from "vitest";

import { makeViewerLookup } from "../viewers/registry";
import type { ViewerRecord } from "../viewers/types";
import { VIEWER_TABLE } from "../viewers/viewerTable";
import { addOrReplace, kindLabel, parseRecent, pushRecent } from "./documents";
import { zoomOrDefault, zoomStep } from "./zoom";

const rec = (path: string, modified = 1) => ({
  path,
  name: path,
  ext: "txt",
  size: 1,
  modified,
  isText: true,
});

describe("documents list", () => {
  it("replaces a record in place and appends a new one", () => {
    const list = [rec("/a"), rec("/b")];
    expect(addOrReplace(list, rec("/a", 2)).map((d) => [d.path, d.modified])).toEqual([
      ["/a", 2],
      ["/b", 1],
    ]);
    expect(addOrReplace(list, rec("/c")).map((d) => d.path)).toEqual(["/a", "/b", "/c"]);
  });
});

describe("recent list", () => {
  const many = Array.from({ length: 25 }, (_, i) => `/f${i}`);
  // [stored, paths opened, recent list after]
  const cases: [unknown, string[], string[]][] = [
    [["/a", "/b"], ["/b"], ["/b", "/a"]],
    [["/a", "/b"], ["/c", "/a"], ["/c", "/a", "/b"]],
    [["/a", 3], ["/c"], ["/c"]],
    ["junk", ["/c"], ["/c"]],
    [["/a", "/a", "/b"], [], ["/a", "/b"]],
    [["/m/./a", "/m/../m/a", "/m//b"], [], ["/m/a", "/m/b"]],
    [many, ["/new"], ["/new", ...many.slice(0, 19)]],
  ];
  it.each(cases)("%j + %j", (stored, opened, want) => {
    expect(pushRecent(parseRecent(stored), opened)).toEqual(want);
  });
});

describe("kind label", () => {
  const lookup = makeViewerLookup(VIEWER_TABLE) as (d: {
    ext: string;
    isText: boolean;
  }) => ViewerRecord | undefined;
  // [ext, isText, label]
  const cases: [string, boolean, string][] = [
    ["pdf", false, "PDF"],
    ["png", false, "Image (PNG)"],
    ["csproj", true, "Plain text (CSPROJ)"],
    ["", true, "Plain text"],
    ["exe", false, "EXE file"],
    ["", false, "File"],
  ];
  it.each(cases)(".%s -> %s", (ext, isText, want) => {
    expect(kindLabel({ ext }, lookup({ ext, isText }))).toBe(want);
  });
});

describe("zoom steps", () => {
  // [zoom, direction, next]
  const cases: [number, 1 | -1, number][] = [
    [0.85, 1, 1],
    [1, -1, 0.85],
    [0.5, -1, 0.5],
    [3, 1, 3],
    [2.5, 1, 3],
  ];
  it.each(cases)("%d %d -> %d", (zoom, dir, want) => expect(zoomStep(zoom, dir)).toBe(want));

  it.each([
    [1.3, 1.3],
    [1.2, 1],
    ["2", 1],
    [null, 1],
  ])("stored %j reads %d", (stored, want) => expect(zoomOrDefault(stored)).toBe(want));
});
