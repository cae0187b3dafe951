import { describe, expect, it } from "vitest";

import { headingOutline } from "./outline";
import { decodeFb2, readFb2 } from "./readFb2";

const PNG = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";

const book = (body: string, extra = "") =>
  new TextEncoder().encode(`<?xml version="1.0" encoding="utf-8"?>
<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0" xmlns:l="http://www.w3.org/1999/xlink">
  <description><title-info>
    <author><first-name>Anna</first-name><middle-name></middle-name><last-name>Reed</last-name></author>
    <author><nickname>Quill</nickname></author>
    <author><first-name> </first-name></author>
    <book-title>  The   Tide </book-title>
    <coverpage><image l:href="#cover.png"/></coverpage>
  </title-info></description>
  ${body}
  <binary id="cover.png" content-type="image/png">${PNG.slice(0, 20)}
   ${PNG.slice(20)}</binary>
  <binary id="pic.bmp" content-type="image/bmp">Qk0=</binary>
  ${extra}
</FictionBook>`);

function render(bytes: Uint8Array): { html: string; el: HTMLElement; words: number; title: string; authors: string[] } {
  const result = readFb2(bytes);
  const el = document.createElement("div");
  el.appendChild(result.page);
  return { html: el.innerHTML, el, words: result.words, title: result.title, authors: result.authors };
}

describe("readFb2", () => {
  it("reads the title, authors, cover and word count", () => {
    const r = render(book(`<body><section><p>One two  three</p><p><emphasis>four</emphasis> five</p></section></body>`));
    expect(r.title).toBe("The Tide");
    expect(r.authors).toEqual(["Anna Reed", "Quill"]);
    const cover = r.el.querySelector("img.fb2-cover") as HTMLImageElement;
    expect(cover.getAttribute("src")).toBe(`data:image/png;base64,${PNG}`);
    expect(r.words).toBe(5);
  });

  it("converts sections, titles, poems, epigraphs and tables", () => {
    const r = render(
      book(`<body>
        <title><p>Part</p><p>One</p></title>
        <section id="s1"><title>Chapter</title>
          <epigraph><p>Quote</p><text-author>Someone</text-author></epigraph>
          <poem><stanza><v>Line</v></stanza></poem>
          <subtitle>Sub</subtitle><empty-line/>
          <table><tr><th>H</th><td>C</td></tr></table>
          <unknown><p>dropped</p></unknown>
        </section></body>`),
    );
    const body = r.el.querySelector(".fb2-body")!;
    expect(body.querySelector("h1")!.innerHTML).toBe("Part<br>One");
    expect(body.querySelector("h1")!.id).toBe("fb2-heading-0");
    expect(body.querySelector("section")!.id).toBe("s1");
    expect(body.querySelector("section > h2")!.textContent).toBe("Chapter");
    expect(body.querySelector("blockquote.fb2-epigraph > p.fb2-text-author")!.textContent).toBe("Someone");
    expect(body.querySelector("div.fb2-poem > div.fb2-stanza > p")!.textContent).toBe("Line");
    expect(body.querySelector("p.fb2-subtitle + br + table th")!.textContent).toBe("H");
    expect(r.html).not.toContain("dropped");
  });

  it("makes note links raised marks and keeps only safe link targets", () => {
    const r = render(
      book(
        `<body><section><p>See<a l:href="#n1" type="note">1</a>, <a l:href="https://example.com/">web</a>,
          <a l:href="javascript:alert(1)">bad</a>, <a l:href="file:///etc/passwd">file</a>.
          <image l:href="#pic.bmp"/></p></section></body>`,
        `<body name="notes"><section id="n1"><title><p>1</p></title><p>A note.</p></section></body>`,
      ),
    );
    const links = [...r.el.querySelectorAll("a")].map((a) => [a.parentElement!.tagName, a.getAttribute("href")]);
    expect(links).toEqual([
      ["SUP", "#n1"],
      ["P", "https://example.com/"],
      ["P", null],
      ["P", null],
    ]);
    expect(r.el.querySelectorAll(".fb2-picture").length).toBe(0);
    expect(r.el.querySelector(".fb2-notes #n1")).not.toBeNull();
  });

  it("lists headings of the main bodies only, the shallowest at depth 0", () => {
    const r = render(
      book(
        `<body><section><title>One</title><section><title>One.A</title></section></section><section><title/></section></body>`,
        `<body name="notes"><title>Notes</title></body>`,
      ),
    );
    expect(headingOutline(r.el).map((e) => [e.title, e.depth])).toEqual([
      ["One", 0],
      ["One.A", 1],
      ["Untitled", 0],
    ]);
  });

  // [bytes, message]
  it.each([
    [new TextEncoder().encode("<FictionBook><body>"), "This book's XML is damaged."],
    [new TextEncoder().encode("<html><body/></html>"), "This is not a FictionBook file."],
  ])("fails with a clear message (%#)", (bytes, message) => {
    expect(() => readFb2(bytes)).toThrow(message);
  });

  it("decodes the declared encoding and falls back to UTF-8", () => {
    const cyrillic = new Uint8Array([...new TextEncoder().encode(`<?xml version="1.0" encoding = 'windows-1251'?><a>`), 0xcf, 0xf0, 0xe8]);
    expect(decodeFb2(cyrillic)).toContain("При");
    const unknown = new TextEncoder().encode(`<?xml version="1.0" encoding="x-nothing"?><a>é</a>`);
    expect(decodeFb2(unknown)).toContain("é");
  });
});
