import { describe, expect, it } from "vitest";

import { fileUrlPath, pageLinkAction } from "./documentLinks";
import { sanitizePages, sanitizePagesInPieces } from "./documentSanitizer";
import { familyNames, parseFontFaces } from "./fontFaces";

const UI = new Set(["segoe ui", "inter"]);

describe("embedded font faces", () => {
  // [what, style text, expected faces]
  const cases: [string, string, unknown[]][] = [
    [
      "a quoted family with a data source and weight",
      `@font-face { font-family: "Fancy Serif"; src: url(data:font/ttf;base64,AAEAAA==); font-weight: bold; }`,
      [{ family: "Fancy Serif", url: "data:font/ttf;base64,AAEAAA==", weight: "bold" }],
    ],
    [
      "a blob source",
      `@font-face{font-family:Other;src:url("blob:app://localhost/1f2e-33")}`,
      [{ family: "Other", url: "blob:app://localhost/1f2e-33" }],
    ],
    ["an interface typeface is dropped", `@font-face { font-family: 'Segoe UI'; src: url(data:font/ttf;base64,AA==) }`, []],
    ["a remote source is dropped", `@font-face { font-family: X; src: url(https://fonts.example/x.ttf) }`, []],
    [
      "a crafted family name stays one name and cannot add rules",
      `@font-face { font-family: "x"; } body { display:none } @font-face { font-family: "y"; src: url(data:font/ttf;base64,AA==) }`,
      [{ family: "y", url: "data:font/ttf;base64,AA==" }],
    ],
    [
      "a source that would break out of the address is dropped",
      `@font-face { font-family: Z; src: url('data:font/ttf;base64,AA");}body{x:y') }`,
      [],
    ],
  ];
  it.each(cases)("%s", (_what, text, faces) => {
    expect(parseFontFaces(text, UI)).toEqual(faces);
  });

  it("splits a font stack into bare lower-case names", () => {
    expect(familyNames(`"Inter Variable", Inter, 'Segoe UI' , sans-serif`)).toEqual([
      "inter variable",
      "inter",
      "segoe ui",
      "sans-serif",
    ]);
  });
});

describe("links in document pages", () => {
  // [href, folder, expected action]
  const cases: [string, string, unknown][] = [
    ["#Chapter%202", "C:\\Docs", { kind: "anchor", id: "Chapter 2" }],
    ["HTTPS://example.org/a", "/d", { kind: "external", url: "HTTPS://example.org/a" }],
    ["mailto:a@b.example", "/d", { kind: "external", url: "mailto:a@b.example" }],
    ["../Other/b.docx", "C:\\Docs", { kind: "document", path: "C:\\Other\\b.docx" }],
    ["file:///C:/Docs/a%20b.docx", "/d", { kind: "document", path: "C:/Docs/a b.docx" }],
    ["file://localhost/home/u/x.odt", "/d", { kind: "document", path: "/home/u/x.odt" }],
    ["file://server.example/share/x.docx", "/d", { kind: "none" }],
    ["file://%zz", "/d", { kind: "none" }],
    ["javascript:alert(1)", "/d", { kind: "none" }],
    ["//server/share/x", "/d", { kind: "none" }],
    ["", "/d", { kind: "none" }],
  ];
  it.each(cases)("%s", (href, folder, action) => {
    expect(pageLinkAction(href, folder)).toEqual(action);
  });

  it("reads no path from an address of another scheme", () => {
    expect(fileUrlPath("https://x.example/a")).toBeNull();
  });
});

describe("sanitising pages", () => {
  it("keeps style elements and file links, removes forms, frames, objects and scripts", () => {
    const container = document.createElement("div");
    container.innerHTML = `<style>p{color:red}</style><p onclick="x()">text<a href="file:///C:/a.docx">f</a><a href="javascript:x()">j</a></p><form><input></form><iframe src="https://x.example"></iframe><object data="x"></object><embed src="y"><script>alert(1)</script><base href="https://x.example/"><link rel="stylesheet" href="https://x.example/s.css"><meta http-equiv="refresh" content="0">`;
    sanitizePages(container);
    expect(container.innerHTML).toBe(`<style>p{color:red}</style><p>text<a href="file:///C:/a.docx">f</a><a>j</a></p>`);
  });
});

describe("sanitising pages piece by piece", () => {
  it("cleans every page and block and keeps their order", async () => {
    const container = document.createElement("div");
    container.innerHTML =
      `<style>x{}</style><div class="docx-wrapper"><section class="docx">one<iframe></iframe></section>` +
      `<section class="docx">two<div class="page-block">three<form><input></form></div><script>x()</script></section></div>` +
      `<object data="x"></object>`;
    let turns = 0;
    await sanitizePagesInPieces(container, async () => void turns++, 0);
    expect(container.innerHTML).toBe(
      `<style>x{}</style><div class="docx-wrapper"><section class="docx">one</section>` +
        `<section class="docx">two<div class="page-block">three</div></section></div>`,
    );
    expect(turns).toBeGreaterThan(0);
  });
});
