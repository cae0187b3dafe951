import { describe, expect, it } from "vitest";

import type { GroupRecord } from "../chrome/session/sessionRecord";
import type { DocumentRecord } from "../viewers/types";
import { missingFilesText, parseSession, restoreSession, tidyPinsAndGroups } from "./session";

const rec = (path: string): DocumentRecord => ({
  path,
  name: path.slice(1),
  ext: "txt",
  size: 1,
  modified: 1,
  isText: true,
});

const group = (id: string, ...paths: string[]): GroupRecord => ({
  id,
  name: id,
  color: "teal",
  folded: false,
  paths,
});

describe("parseSession", () => {
  // [stored value, is accepted]
  const cases: [unknown, boolean][] = [
    [{ paths: ["/a"], pins: [], groups: [{ id: "g", name: "n", color: "x", paths: [] }] }, true],
    [{ paths: [], pins: [], groups: [] }, true],
    [null, false],
    [{ paths: ["/a"], pins: [] }, false],
    [{ paths: [1], pins: [], groups: [] }, false],
    [{ paths: [], pins: [], groups: [{ id: "g", name: "n", paths: [] }] }, false],
  ];
  it.each(cases)("%j -> accepted %s", (value, ok) => {
    const s = parseSession(value);
    if (ok) expect(s.paths).toEqual((value as { paths: string[] }).paths);
    else expect(s).toEqual({ paths: [], pins: [], groups: [] });
  });
});

describe("parseSession with other names of one file", () => {
  it("brings saved paths, pins and group members to their normal form", () => {
    const s = parseSession({
      paths: ["/m/./a.md", "/m/../m/a.md", "C:\\d\\.\\b.md"],
      pins: ["/m//a.md"],
      groups: [{ id: "g", name: "n", color: "x", paths: ["C:/d/b.md"] }],
    });
    expect(s.paths).toEqual(["/m/a.md", "/m/a.md", "C:\\d\\b.md"]);
    expect(s.pins).toEqual(["/m/a.md"]);
    expect(s.groups[0]!.paths).toEqual(["C:\\d\\b.md"]);
  });
});

describe("tidyPinsAndGroups", () => {
  it("keeps only open paths, each in one place, and no empty or repeated group", () => {
    const out = tidyPinsAndGroups(
      ["/a", "/b", "/c", "/d"],
      ["/a", "/gone", "/a"],
      [group("g1", "/a", "/b", "/b"), group("g2", "/gone"), group("g1", "/c"), group("g3", "/b", "/d")],
    );
    expect(out.pins).toEqual(["/a"]);
    expect(out.groups.map((g) => [g.id, g.paths])).toEqual([
      ["g1", ["/b"]],
      ["g3", ["/d"]],
    ]);
  });
});

describe("restoreSession", () => {
  const answers = (gone: string[], ...paths: string[]) =>
    new Map(paths.map((p) => [p, gone.includes(p) ? null : rec(p)]));

  it("restores what is left of five saved paths and shows the first pin", () => {
    const saved = {
      paths: ["/a", "/b", "/c", "/d", "/e"],
      pins: ["/b", "/d", "/c"],
      groups: [group("g1", "/a", "/e"), group("g2", "/b")],
    };
    const out = restoreSession(saved, answers(["/b", "/e"], ...saved.paths), []);
    expect(out.documents.map((d) => d.path)).toEqual(["/a", "/c", "/d"]);
    expect(out.missing).toBe(2);
    expect(out.pins).toEqual(["/d", "/c"]);
    expect(out.groups.map((g) => [g.id, g.paths])).toEqual([["g1", ["/a"]]]);
    expect(out.show).toBe("/d");
    expect(out.restored).toEqual(["/a", "/c", "/d"]);
  });

  it("puts restored documents before those opened meanwhile and drops duplicates", () => {
    const saved = { paths: ["/a", "/b", "/a"], pins: ["/x"], groups: [group("g", "/x")] };
    const out = restoreSession(saved, answers([], "/a", "/b"), [rec("/c"), rec("/b")]);
    expect(out.documents.map((d) => d.path)).toEqual(["/a", "/c", "/b"]);
    expect(out.missing).toBe(0);
    expect(out.pins).toEqual([]);
    expect(out.groups).toEqual([]);
    expect(out.show).toBe("/a");
  });

  it("shows nothing for an empty session", () => {
    const out = restoreSession(parseSession(undefined), new Map(), [rec("/c")]);
    expect(out.show).toBeNull();
    expect(out.documents.map((d) => d.path)).toEqual(["/c"]);
  });
});

describe("missingFilesText", () => {
  it.each([
    [1, "1 saved file couldn't be found. It may have moved."],
    [2, "2 saved files couldn't be found. They may have moved."],
  ])("%d", (n, text) => expect(missingFilesText(n)).toBe(text));
});
