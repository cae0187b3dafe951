import { strToU8, zipSync } from "fflate";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { readOdp } from "./readOdp";

const NAMESPACES = [
  'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"',
  'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"',
  'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"',
  'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"',
  'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"',
  'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"',
  'xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"',
  'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"',
  'xmlns:xlink="http://www.w3.org/1999/xlink"',
].join(" ");

const content = (pages: string, styles = "") =>
  `<?xml version="1.0" encoding="UTF-8"?><office:document-content ${NAMESPACES}>` +
  `<office:automatic-styles>${styles}</office:automatic-styles>` +
  `<office:body><office:presentation>${pages}</office:presentation></office:body></office:document-content>`;

const stylesXml = (inner: string) =>
  `<?xml version="1.0" encoding="UTF-8"?><office:document-styles ${NAMESPACES}>${inner}</office:document-styles>`;

/** An .odp package of the given files (XML as text, pictures as bytes). */
function odp(files: Record<string, string | Uint8Array>): Uint8Array {
  const entries: Record<string, Uint8Array> = { mimetype: strToU8("application/vnd.oasis.opendocument.presentation") };
  for (const [name, value] of Object.entries(files)) entries[name] = typeof value === "string" ? strToU8(value) : value;
  return zipSync(entries);
}

const page = (inner: string, attrs = "") => `<draw:page draw:name="p" ${attrs}>${inner}</draw:page>`;
const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47]);

let made: Blob[] = [];
let revoked: string[] = [];
beforeEach(() => {
  made = [];
  revoked = [];
  vi.spyOn(URL, "createObjectURL").mockImplementation((blob) => {
    made.push(blob as Blob);
    return `blob:picture-${made.length}`;
  });
  vi.spyOn(URL, "revokeObjectURL").mockImplementation((url) => {
    revoked.push(url);
  });
});
afterEach(() => vi.restoreAllMocks());

describe("readOdp", () => {
  it("fails without content.xml, as a PowerPoint file named .odp does", async () => {
    const pptx = zipSync({ "[Content_Types].xml": strToU8("<Types/>"), "ppt/presentation.xml": strToU8("<p/>") });
    await expect(readOdp(pptx)).rejects.toThrow("There is no content.xml in this file.");
  });

  it("passes the zip reader's failure through", async () => {
    await expect(readOdp(strToU8("plain words, not a package"))).rejects.toThrow("The file is not a zip archive.");
  });

  it.each([
    // [styles.xml, width, height]
    [null, 720, 540],
    [
      '<office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="11in"/></style:page-layout></office:automatic-styles>' +
        '<office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>',
      793.702,
      792,
    ],
    [
      '<office:automatic-styles><style:page-layout style:name="A"><style:page-layout-properties fo:page-width="1in" fo:page-height="1in"/></style:page-layout>' +
        '<style:page-layout style:name="B"><style:page-layout-properties fo:page-width="0cm" fo:page-height="5in"/></style:page-layout></office:automatic-styles>' +
        '<office:master-styles><style:master-page style:name="M" style:page-layout-name="B"/></office:master-styles>',
      720,
      360,
    ],
  ])("sizes slides from %j", async (styles, width, height) => {
    const files: Record<string, string> = { "content.xml": content(page("")) };
    if (styles) files["styles.xml"] = stylesXml(styles);
    const deck = await readOdp(odp(files));
    expect(deck.width).toBeCloseTo(width, 3);
    expect(deck.height).toBeCloseTo(height, 3);
    expect(deck.slides[0]!.el.style.width).toBe(`${deck.width}pt`);
  });

  it("reads titles, text boxes, spaces, empty paragraphs and notes", async () => {
    const deck = await readOdp(
      odp({
        "content.xml": content(
          page(
            '<draw:frame presentation:class="title" svg:x="1cm" svg:y="2cm" svg:width="10cm" svg:height="2cm"><draw:text-box>' +
              "<text:p>Harbour  <text:span>Survey</text:span></text:p></draw:text-box></draw:frame>" +
              '<draw:frame presentation:class="outline" svg:width="10cm" svg:height="5cm"><draw:text-box>' +
              '<text:p>a<text:s text:c="3"/>b<text:tab/>c<text:line-break/>d<text:note><text:note-body>hidden</text:note-body></text:note></text:p><text:p/>' +
              "<text:list><text:list-item><text:p>one</text:p></text:list-item><text:list-item><text:p>two</text:p></text:list-item></text:list>" +
              "</draw:text-box></draw:frame>" +
              '<presentation:notes><draw:frame presentation:class="notes"><draw:text-box><text:p>Say hello</text:p></draw:text-box></draw:frame></presentation:notes>',
          ) +
            page(
              '<draw:frame presentation:class="title"><draw:text-box><text:p> </text:p></draw:text-box></draw:frame>' +
                '<presentation:notes><draw:frame presentation:class="notes"><draw:text-box><text:p>  </text:p></draw:text-box></draw:frame></presentation:notes>',
            ),
        ),
      }),
    );
    const [first, second] = deck.slides;
    expect(first!.title).toBe("Harbour Survey");
    const [title, body] = Array.from(first!.el.children) as HTMLElement[];
    expect(title!.style.left).toBe(`${28.3465}pt`);
    expect(title!.querySelector<HTMLElement>(".slide-text")!.style.fontSize).toBe("36pt");
    expect(title!.querySelector<HTMLElement>(".slide-text")!.style.justifyContent).toBe("center");
    const paragraphs = body!.querySelectorAll(".slide-text > p");
    expect(paragraphs[0]!.textContent).toBe("a   b\tcd");
    expect(paragraphs[0]!.querySelector("br")).not.toBeNull();
    expect(paragraphs[1]!.innerHTML).toBe("<br>");
    expect(Array.from(body!.querySelectorAll("li")).map((li) => li.textContent)).toEqual(["one", "two"]);
    expect(body!.querySelector<HTMLElement>(".slide-text")!.style.fontSize).toBe("24pt");
    expect(first!.notes!.className).toBe("slide-notes");
    expect(first!.notes!.textContent).toBe("Say hello");
    expect(second!.title).toBe("");
    expect(second!.notes).toBeNull();
  });

  it("resolves styles over their parents, a style naming itself as parent included", async () => {
    const styles =
      '<style:style style:name="base" style:family="paragraph"><style:paragraph-properties fo:text-align="end" fo:margin-top="1cm"/>' +
      '<style:text-properties fo:font-size="20pt" fo:color="#112233"/></style:style>' +
      '<style:style style:name="child" style:family="paragraph" style:parent-style-name="base"><style:text-properties fo:font-weight="bold" fo:font-size="150%"/></style:style>' +
      '<style:style style:name="loop" style:family="paragraph" style:parent-style-name="loop"><style:text-properties style:font-name="\'Liberation Serif\'" style:text-underline-style="solid"/></style:style>' +
      '<style:style style:name="big" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>';
    const deck = await readOdp(
      odp({
        "content.xml": content(
          page(
            '<draw:frame svg:width="5cm" svg:height="5cm"><draw:text-box>' +
              '<text:p text:style-name="child">x<text:span text:style-name="big">y</text:span></text:p>' +
              '<text:p text:style-name="loop">z</text:p><text:p text:style-name="missing">w</text:p></draw:text-box></draw:frame>',
          ),
          styles,
        ),
      }),
    );
    const [child, loop, missing] = Array.from(deck.slides[0]!.el.querySelectorAll<HTMLElement>(".slide-text > p"));
    expect(child!.style.textAlign).toBe("right");
    expect(child!.style.marginTop).toBe(`${28.3465}pt`);
    // a size in percent is left out, so the parent's 20pt is replaced by nothing
    expect(child!.style.fontSize).toBe("");
    expect(child!.style.fontWeight).toBe("bold");
    expect(child!.style.color).toBe("rgb(17, 34, 51)");
    expect(child!.querySelector("span")!.style.fontStyle).toBe("italic");
    expect(loop!.style.fontFamily).toBe('"Liberation Serif", sans-serif');
    expect(loop!.style.textDecoration).toBe("underline");
    expect(missing!.getAttribute("style")).toBeNull();
  });

  it("draws pictures once per entry, with the type of their extension", async () => {
    const frame = (href: string) =>
      `<draw:frame svg:width="2cm" svg:height="2cm"><draw:image xlink:href="${href}"/></draw:frame>`;
    const deck = await readOdp(
      odp({
        "content.xml": content(
          page(
            frame("Pictures/a.png") +
              frame("Pictures/a.png") +
              frame("Pictures/b.emf") +
              frame("Pictures/gone.png") +
              frame("media/c.png") +
              frame(""),
          ),
        ),
        "Pictures/a.png": PNG,
        "Pictures/b.emf": PNG,
        "media/c.png": PNG,
      }),
    );
    const items = Array.from(deck.slides[0]!.el.children) as HTMLElement[];
    expect(items.map((i) => i.querySelector("img")?.getAttribute("src") ?? i.textContent)).toEqual([
      "blob:picture-1",
      "blob:picture-1",
      "blob:picture-2",
      "Picture",
      "Picture",
      "Picture",
    ]);
    expect(items[0]!.className).toBe("slide-crop slide-item");
    expect(made.map((b) => b.type)).toEqual(["image/png", ""]);
    deck.close();
    deck.close();
    expect(revoked).toEqual(["blob:picture-1", "blob:picture-2"]);
  });

  it("draws shapes, tables, objects, groups and turns", async () => {
    const styles =
      '<style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#ff0000" draw:stroke="dash" svg:stroke-width="0.1pt" svg:stroke-color="#00ff00" draw:textarea-vertical-align="bottom"/></style:style>' +
      '<style:style style:name="gr2" style:family="graphic"><style:graphic-properties draw:fill="none" draw:stroke="none"/></style:style>';
    const deck = await readOdp(
      odp({
        "content.xml": content(
          page(
            '<draw:custom-shape draw:style-name="gr1" svg:width="4cm" svg:height="2cm"><text:p>inside</text:p><draw:enhanced-geometry draw:type="round-rectangle"/></draw:custom-shape>' +
              '<draw:ellipse svg:width="2cm" svg:height="2cm"/>' +
              '<draw:custom-shape draw:style-name="gr2"><draw:enhanced-geometry draw:type="star5"/></draw:custom-shape>' +
              '<draw:frame><table:table><table:table-row><table:table-cell table:number-columns-spanned="2"><text:p>wide</text:p></table:table-cell><table:covered-table-cell/></table:table-row>' +
              "<table:table-row><table:table-cell><text:p>a</text:p></table:table-cell><table:table-cell><text:p>b</text:p></table:table-cell></table:table-row></table:table></draw:frame>" +
              '<draw:frame><draw:object xlink:href="./Object 1"/><draw:image xlink:href="./ObjectReplacements/Object 1"/></draw:frame>' +
              '<draw:frame draw:transform="rotate (1.5708) translate (2cm 3cm)" svg:width="1cm" svg:height="1cm"><draw:text-box><text:p>turned</text:p></draw:text-box></draw:frame>' +
              "<draw:g><draw:rect/><draw:line/></draw:g>" +
              "<draw:frame/><draw:connector/>",
          ),
          styles,
        ),
      }),
    );
    const items = Array.from(deck.slides[0]!.el.children) as HTMLElement[];
    expect(items).toHaveLength(7);
    const [shape, ellipse, star, table, object, turned, group] = items;
    expect(shape!.className).toBe("slide-shape slide-filled slide-item");
    expect(shape!.style.backgroundColor).toBe("rgb(255, 0, 0)");
    expect(shape!.style.border).toBe("0.75pt dashed rgb(0, 255, 0)");
    expect(shape!.style.borderRadius).toBe("12%");
    expect(shape!.style.justifyContent).toBe("flex-end");
    expect(shape!.querySelector<HTMLElement>(".slide-text")!.style.justifyContent).toBe("flex-end");
    expect(ellipse!.style.borderRadius).toBe("50%");
    expect(ellipse!.style.backgroundColor).toBe("rgb(114, 159, 207)");
    expect(ellipse!.style.border).toBe("0.75pt solid rgb(52, 101, 164)");
    expect(star!.style.borderRadius).toBe("");
    expect(star!.style.backgroundColor).toBe("");
    expect(star!.style.border).toBe("");
    const cells = table!.querySelectorAll("td");
    expect(Array.from(cells).map((c) => [c.textContent, c.colSpan, c.className])).toEqual([
      ["wide", 2, "slide-cell-lined"],
      ["a", 1, "slide-cell-lined"],
      ["b", 1, "slide-cell-lined"],
    ]);
    expect(object!.textContent).toBe("Object");
    expect(turned!.style.transform).toMatch(/^rotate\(-90\.0\d*deg\)$/);
    expect([turned!.style.left, turned!.style.top]).toEqual(["0pt", "0pt"]);
    expect(group!.className).toBe("slide-group");
    expect(group!.children).toHaveLength(1);
  });

  it("draws the master's decoration first and takes the page colour", async () => {
    const styles = stylesXml(
      '<office:styles><style:style style:name="dp1" style:family="drawing-page"><style:drawing-page-properties draw:fill="solid" draw:fill-color="#0000ff"/></style:style></office:styles>' +
        '<office:master-styles><style:master-page style:name="M" draw:style-name="dp1">' +
        '<draw:rect svg:width="1cm" svg:height="1cm"/>' +
        '<draw:frame presentation:class="title"><draw:text-box><text:p>Master title</text:p></draw:text-box></draw:frame>' +
        '<draw:frame presentation:placeholder="true"><draw:text-box><text:p>Placeholder</text:p></draw:text-box></draw:frame>' +
        "</style:master-page></office:master-styles>",
    );
    const deck = await readOdp(
      odp({
        "styles.xml": styles,
        "content.xml": content(
          page('<draw:ellipse svg:width="1cm" svg:height="1cm"/>', 'draw:master-page-name="M"') +
            page("", 'draw:master-page-name="M" draw:style-name="dp2"') +
            page("", 'draw:master-page-name="nowhere"'),
          '<style:style style:name="dp2" style:family="drawing-page"><style:drawing-page-properties draw:fill="solid" draw:fill-color="#00ff00"/></style:style>',
        ),
      }),
    );
    const [first, second, third] = deck.slides;
    expect(Array.from(first!.el.children).map((c) => (c as HTMLElement).style.borderRadius)).toEqual(["", "50%"]);
    expect(first!.el.textContent).toBe("");
    expect(first!.el.style.backgroundColor).toBe("rgb(0, 0, 255)");
    expect(second!.el.style.backgroundColor).toBe("rgb(0, 255, 0)");
    expect(third!.el.children).toHaveLength(0);
    expect(third!.el.style.backgroundColor).toBe("");
  });
});
