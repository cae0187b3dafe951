import { describe, expect, it } from "vitest";

import { baseName, dirname, formatSize, hasScheme, normalizePath, resolveHref, tildePath } from "./paths";

describe("dirname", () => {
  // [path, folder]
  const cases: [string, string][] = [
    ["/home/u/notes.md", "/home/u"],
    ["/x.txt", "/"],
    ["x.txt", ""],
    ["C:\\x.txt", "C:"],
    ["C:\\docs\\a/b.txt", "C:\\docs\\a"],
    ["\\\\server\\share\\a.txt", "\\\\server\\share"],
  ];
  it.each(cases)("%s -> %s", (path, want) => expect(dirname(path)).toBe(want));
});

describe("tildePath", () => {
  const cases: [string, string][] = [
    ["/home/ana/docs/a.md", "~/docs"],
    ["/Users/bo/a.md", "~"],
    ["/homeless/x/a.md", "/homeless/x"],
    ["/srv/home/ana/a.md", "/srv/home/ana"],
    ["C:\\Users\\ana\\a.md", "C:\\Users\\ana"],
  ];
  it.each(cases)("%s -> %s", (path, want) => expect(tildePath(path)).toBe(want));
});

describe("baseName", () => {
  const cases: [string, string][] = [
    ["/a/b.txt", "b.txt"],
    ["C:\\a\\b.txt", "b.txt"],
    ["/a/", "/a/"],
    ["b", "b"],
  ];
  it.each(cases)("%s -> %s", (path, want) => expect(baseName(path)).toBe(want));
});

describe("hasScheme", () => {
  const cases: [string, boolean][] = [
    ["https://x.org", true],
    ["MAILTO:a@b", true],
    ["git+ssh://h", true],
    ["//host/x", true],
    ["C:\\notes.md", false],
    ["c:/notes.md", false],
    ["img/a.png", false],
    ["1ab:x", false],
    ["/abs/x", false],
  ];
  it.each(cases)("%s -> %s", (link, want) => expect(hasScheme(link)).toBe(want));
});

describe("resolveHref", () => {
  // [folder, link, resolved]
  const cases: [string, string, string][] = [
    ["C:\\docs", "../img/a%20b.png#x", "C:\\img\\a b.png"],
    ["/home/u", "/etc/x", "/etc/x"],
    ["C:", "..\\..\\a", "C:/a"],
    ["/home/u/docs", "./pics/./a.png?raw=1", "/home/u/docs/pics/a.png"],
    ["/home/u", "../../../x", "/x"],
    ["/home/u", "a%ZZb.png", "/home/u/a%ZZb.png"],
    ["/", "a.png", "/a.png"],
    ["/home/u", "", "/home/u"],
    ["", "..", "/"],
    // a document on a share keeps its relative links on that share
    ["\\\\srv\\team\\docs", "img\\a.png", "\\\\srv\\team\\docs\\img\\a.png"],
    ["\\\\srv\\team\\docs", "../../../../x.png", "\\\\srv\\team\\x.png"],
    ["//srv/team/docs", "a.png", "//srv/team/docs/a.png"],
    // a share path written inside a document does not reach the share
    ["/home/u", "//evil/share/x.png", "/evil/share/x.png"],
    ["\\\\srv\\team", "\\\\evil\\share\\x.png", "\\evil\\share\\x.png"],
    ["/home/u", "%2F%2Fevil/x.png", "/evil/x.png"],
  ];
  it.each(cases)("%s + %s -> %s", (folder, link, want) =>
    expect(resolveHref(folder, link)).toBe(want),
  );
});

describe("formatSize", () => {
  const cases: [number, string][] = [
    [0, "0 bytes"],
    [1, "1 bytes"],
    [1023, "1023 bytes"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [1048575, "1024.0 KB"],
    [1048576, "1.0 MB"],
    [52428800, "50.0 MB"],
  ];
  it.each(cases)("%d -> %s", (bytes, want) => expect(formatSize(bytes)).toBe(want));
});

describe("normalizePath", () => {
  // [path, normal form]
  const cases: [string, string][] = [
    ["/home/u/./features.md", "/home/u/features.md"],
    ["/home/u/markdown/../markdown/features.md", "/home/u/markdown/features.md"],
    ["/home//u///a.md", "/home/u/a.md"],
    ["/home/u/docs/", "/home/u/docs"],
    ["/../a", "/a"],
    ["a/../../b", "../b"],
    ["./", "."],
    ["/", "/"],
    ["/a\\b/./c", "/a\\b/c"],
    ["C:\\Work\\.\\a.txt", "C:\\Work\\a.txt"],
    ["C:/Work//x/../a.txt", "C:\\Work\\a.txt"],
    ["C:\\..\\a.txt", "C:\\a.txt"],
    ["c:\\", "c:\\"],
    ["C:a\\..\\..\\b", "C:..\\b"],
    ["\\\\srv\\share\\dir\\..\\..\\a.txt", "\\\\srv\\share\\a.txt"],
    ["\\\\srv\\share\\", "\\\\srv\\share"],
    ["\\\\?\\C:\\a\\..\\b", "\\\\?\\C:\\a\\..\\b"],
    ["\\Work\\.\\a", "\\Work\\a"],
  ];
  it.each(cases)("%s -> %s", (path, want) => expect(normalizePath(path)).toBe(want));
});
