import { readFileSync } from "node:fs";
import { join } from "node:path";

import { strToU8, zipSync } from "fflate";
import { describe, expect, it } from "vitest";

import { writeHtml } from "./odfHtml";
import { readOdt } from "./odtReader";

const OFFICE = `xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:xlink="http://www.w3.org/1999/xlink"`;

const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function odt(body: string, opts: { autoStyles?: string; styles?: string; extra?: Record<string, Uint8Array> } = {}): Uint8Array {
  const content = `<?xml version="1.0"?><office:document-content ${OFFICE}><office:automatic-styles>${opts.autoStyles ?? ""}</office:automatic-styles><office:body><office:text>${body}</office:text></office:body></office:document-content>`;
  const files: Record<string, Uint8Array> = { mimetype: strToU8("application/vnd.oasis.opendocument.text"), "content.xml": strToU8(content), ...opts.extra };
  if (opts.styles) files["styles.xml"] = strToU8(`<?xml version="1.0"?><office:document-styles ${OFFICE}>${opts.styles}</office:document-styles>`);
  return zipSync(files);
}

function html(bytes: Uint8Array): string {
  const doc = readOdt(bytes);
  const div = document.createElement("div");
  div.append(writeHtml(doc.body ?? [], { styles: doc.bodyStyles, picture: doc.picture }));
  return div.innerHTML;
}

describe("OpenDocument text to HTML", () => {
  // [what, body, automatic styles, expected HTML]
  const cases: [string, string, string, string][] = [
    ["paragraph with spaces, tab and break", `<text:p>a<text:s text:c="2"/>b<text:tab/>c<text:line-break/>d</text:p>`, "", "<p>a&nbsp;&nbsp;b\u2003c<br>d</p>"],
    [
      "heading by outline level",
      `<text:h text:outline-level="2">Title</text:h><text:h>Top</text:h>`,
      "",
      "<h2>Title</h2><h1>Top</h1>",
    ],
    [
      "span with bold and italic automatic style",
      `<text:p><text:span text:style-name="T1">x</text:span></text:p>`,
      `<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold" fo:font-style="italic"/></style:style>`,
      `<p><span style="font-weight: bold; font-style: italic;">x</span></p>`,
    ],
    [
      "paragraph alignment through a parent style",
      `<text:p text:style-name="P1">c</text:p>`,
      `<style:style style:name="P0" style:family="paragraph"><style:paragraph-properties fo:text-align="center"/></style:style><style:style style:name="P1" style:family="paragraph" style:parent-style-name="P0"><style:text-properties fo:color="#ff0000"/></style:style>`,
      `<p style="text-align: center; color: rgb(255, 0, 0);">c</p>`,
    ],
    [
      "link and bookmark",
      `<text:p><text:bookmark text:name="Chapter 2"/><text:a xlink:href="https://example.org/x">site</text:a></text:p>`,
      "",
      `<p><a id="Chapter 2"></a><a href="https://example.org/x">site</a></p>`,
    ],
    [
      "numbered list with nested bullets",
      `<text:list text:style-name="L1"><text:list-item><text:p>one</text:p><text:list><text:list-item><text:p>inner</text:p></text:list-item></text:list></text:list-item></text:list>`,
      `<text:list-style style:name="L1"><text:list-level-style-number text:level="1" style:num-format="i"/><text:list-level-style-bullet text:level="2"/></text:list-style>`,
      `<ol style="list-style-type: lower-roman;"><li><p>one</p><ul style="list-style-type: circle;"><li><p>inner</p></li></ul></li></ol>`,
    ],
    [
      "table with header row, spans and repeated columns",
      `<table:table><table:table-column table:number-columns-repeated="2"/><table:table-header-rows><table:table-row><table:table-cell table:number-columns-spanned="2"><text:p>H</text:p></table:table-cell><table:covered-table-cell/></table:table-row></table:table-header-rows><table:table-row><table:table-cell><text:p>a</text:p></table:table-cell><table:table-cell><text:p>b</text:p></table:table-cell></table:table-row></table:table>`,
      "",
      `<table><colgroup><col><col></colgroup><thead><tr><td colspan="2"><p>H</p></td></tr></thead><tbody><tr><td><p>a</p></td><td><p>b</p></td></tr></tbody></table>`,
    ],
    [
      "declarations and change records give nothing",
      `<text:sequence-decls><text:sequence-decl text:name="x"/></text:sequence-decls><text:tracked-changes><text:changed-region>gone</text:changed-region></text:tracked-changes><text:p>kept</text:p>`,
      "",
      "<p>kept</p>",
    ],
    [
      "footnote citation links to the note at the end",
      `<text:p>a<text:note text:id="ftn1"><text:note-citation>1</text:note-citation><text:note-body><text:p>note</text:p></text:note-body></text:note></text:p>`,
      "",
      `<p>a<sup><a href="#ftn1">1</a></sup></p><aside class="odt-notes"><div id="ftn1" class="odt-note"><sup>1</sup><p>note</p></div></aside>`,
    ],
  ];

  it.each(cases)("%s", (_what, body, autoStyles, expected) => {
    expect(html(odt(body, { autoStyles }))).toBe(expected);
  });

  it("shows a stored picture as a data address with the frame's size", () => {
    const out = html(
      odt(
        `<text:p><draw:frame svg:width="2cm" svg:height="1cm"><draw:image xlink:href="Pictures/a.png"/></draw:frame><draw:frame><draw:image xlink:href="http://tracker.example/p.png"/></draw:frame></text:p>`,
        { extra: { "Pictures/a.png": PNG } },
      ),
    );
    expect(out).toBe(`<p><img src="data:image/png;base64,iVBORw0KGgo=" alt="" style="width: 2cm; height: 1cm;"></p>`);
  });

  it("reads the page layout, header and footer of the standard master page", () => {
    const styles = `<office:automatic-styles><style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="14.8cm" fo:page-height="21cm" fo:margin-top="1cm" fo:margin-bottom="1.5cm" fo:margin-left="2.5cm" fo:margin-right="2.5cm"/></style:page-layout><style:style style:name="MP1" style:family="paragraph"><style:paragraph-properties fo:text-align="end"/></style:style></office:automatic-styles><office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"><style:header><text:p text:style-name="MP1">Head</text:p></style:header><style:footer><text:p>Foot</text:p></style:footer></style:master-page></office:master-styles>`;
    const doc = readOdt(odt("<text:p>x</text:p>", { styles }));
    expect(doc.pageLayout).toEqual({
      width: "14.8cm",
      height: "21cm",
      marginTop: "1cm",
      marginRight: "2.5cm",
      marginBottom: "1.5cm",
      marginLeft: "2.5cm",
    });
    const head = document.createElement("div");
    head.append(writeHtml(doc.header ?? [], { styles: doc.pageStyles, picture: doc.picture }));
    expect(head.innerHTML).toBe(`<p style="text-align: right;">Head</p>`);
    expect(doc.footer?.map((n) => n.textContent)).toEqual(["Foot"]);
  });

  it("answers no layout, header or footer when the file has no styles", () => {
    const doc = readOdt(odt("<text:p>x</text:p>"));
    expect(doc.pageLayout).toEqual({});
    expect(doc.header).toBeNull();
    expect(doc.footer).toBeNull();
  });

  it.each([
    ["not a zip", strToU8("plain text"), "not a zip"],
    ["no content", zipSync({ mimetype: strToU8("x") }), "not an OpenDocument text"],
    [
      "encrypted",
      zipSync({ "content.xml": strToU8("garbage"), "META-INF/manifest.xml": strToU8("<manifest:encryption-data/>") }),
      "password",
    ],
    ["damaged XML", zipSync({ "content.xml": strToU8("<a><b></a>") }), "not well formed"],
  ])("refuses %s", (_what, bytes, phrase) => {
    expect(() => readOdt(bytes)).toThrow(new RegExp(phrase, "i"));
  });

  it("keeps hostile style values out of the CSS", () => {
    const out = html(
      odt(`<text:p><text:span text:style-name="T1">x</text:span></text:p>`, {
        autoStyles: `<style:style style:name="T1" style:family="text"><style:text-properties fo:color="red;background:url(https://e.example/)" fo:font-size="1pt;x:y"/></style:style>`,
      }),
    );
    expect(out).toBe("<p><span>x</span></p>");
  });

  it("styles a title and subtitle whose styles the file leaves to the word processor", () => {
    // Made by pandoc from a title and subtitle: content.xml names the styles
    // Title and Subtitle; styles.xml defines only their parent, Heading.
    const div = document.createElement("div");
    div.innerHTML = html(new Uint8Array(readFileSync(join(__dirname, "fixtures", "pandoc-title.odt"))));
    const [title, subtitle, body] = [...div.querySelectorAll("p")] as HTMLElement[];
    expect(title!.textContent).toBe("The Harbour Report");
    expect(title!.style).toMatchObject({ textAlign: "center", fontSize: "28pt", fontWeight: "bold" });
    expect(subtitle!.textContent).toBe("Notes from the quay");
    expect(subtitle!.style).toMatchObject({ textAlign: "center", fontSize: "18pt" });
    // The parent's font and the file's own body style still apply.
    expect(title!.style.fontFamily).toContain("Arial");
    expect(body!.style.textAlign).toBe("");
  });
});
