import { describe, expect, it } from "vitest";

import { VIEWER_TABLE } from "../../viewers/viewerTable";
import { buildShelves } from "./shelves";
import { dottedList, dragExtension, dragSummary, fileManagerName, orList, typeCount } from "./startTexts";

describe("shelves", () => {
  const { shelves, known } = buildShelves(VIEWER_TABLE);

  it("hold every extension of the viewers once", () => {
    expect(shelves.map((s) => s.shown.length + s.rest.length)).toEqual([23, 57, 122, 6]);
    expect(shelves.map((s) => s.rest.length)).toEqual([17, 51, 116, 3]);
  });

  it("show their table's extensions first and the rest sorted", () => {
    const text = shelves[2]!;
    expect(text.label).toBe("Text and code");
    expect(text.shown).toEqual(["md", "txt", "json", "py", "ipynb", "sqlite"]);
    expect(text.rest).toEqual([...text.rest].sort());
    expect(text.rest).not.toContain("md");
    expect(shelves[3]!.shown).toEqual(["zip", "tar", "eml"]);
  });

  it("leave out shown extensions whose viewer is absent", () => {
    const only = buildShelves(VIEWER_TABLE.filter((v) => v.id !== "comic"));
    expect(only.shelves[0]!.shown).toEqual(["pdf", "docx", "xlsx", "pptx", "epub"]);
    expect(only.known("cbz")).toBe(false);
  });

  it("know the claimed extensions", () => {
    expect(known("pdf")).toBe(true);
    expect(known("xyz")).toBe(false);
  });
});

describe("texts", () => {
  // [list, dotted, or-list]
  it.each([
    [[], "", ""],
    [["a"], ".a", ".a"],
    [["md", "markdown"], ".md, .markdown", ".md or .markdown"],
    [["a", "b", "c"], ".a, .b, .c", ".a, .b or .c"],
  ])("%j", (list, dotted, or) => {
    expect(dottedList(list)).toBe(dotted);
    expect(orList(list)).toBe(or);
  });

  it("counts types", () => {
    expect([0, 1, 3].map(typeCount)).toEqual(["0 types", "1 type", "3 types"]);
  });

  // [user agent, file manager]
  it.each([
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)", "Finder"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64) Edg/120", "File Explorer"],
    ["Mozilla/5.0 (X11; Linux x86_64)", "Files"],
  ])("%s uses %s", (agent, name) => expect(fileManagerName(agent)).toBe(name));

  // [path, extension]
  it.each([
    ["/a/Report.PDF", "pdf"],
    ["C:\\x\\notes.tar.gz", "gz"],
    ["/home/u/.bashrc", null],
    ["/a.b/README", null],
    ["/a/x.", null],
  ])("%s has extension %s", (path, ext) => expect(dragExtension(path)).toBe(ext));
});

describe("dragSummary", () => {
  const { known } = buildShelves(VIEWER_TABLE);
  // [paths, class, heading, text]
  it.each([
    [["/d/report.pdf"], "dropzone active", "Let go to open it", "It opens right here, on this computer."],
    [
      ["/d/a.pdf", "/d/b.xyz"],
      "dropzone active",
      "Let go to open 2 files",
      "They open right here, on this computer. Quillfern can't read .xyz files yet, unless they are plain text.",
    ],
    [
      ["/d/x.foo", "/d/y.bar"],
      "dropzone nope",
      "Hmm, those are new to us",
      "Quillfern can't read .foo or .bar files yet, unless they are plain text. Let go to try.",
    ],
    [
      ["/d/x.foo", "/d/z.FOO"],
      "dropzone nope",
      "Hmm, that one's new to us",
      "Quillfern can't read .foo files yet, unless they are plain text. Let go to try.",
    ],
    [["/d/.bashrc"], "dropzone active", "Let go to open it", "It opens right here, on this computer."],
    [[], "dropzone nope", "Hmm, that one's new to us", "Let go to try."],
  ])("%j", (paths, className, heading, text) => {
    expect(dragSummary(paths, known)).toEqual({ className, heading, text });
  });
});
