import { strToU8, zipSync } from "fflate";
import { describe, expect, it } from "vitest";

import { buildOdtPages } from "./odtBuilder";

const NS = `xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"`;

function odt(styles?: string): ArrayBuffer {
  const files: Record<string, Uint8Array> = {
    "content.xml": strToU8(`<office:document-content ${NS}><office:body><office:text><text:p>Body</text:p></office:text></office:body></office:document-content>`),
  };
  if (styles) files["styles.xml"] = strToU8(`<office:document-styles ${NS}>${styles}</office:document-styles>`);
  const bytes = zipSync(files);
  return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
}

describe("OpenDocument text page", () => {
  it("is A4 with 2cm margins and empty header and footer when the file has no layout", async () => {
    const [desk] = (await buildOdtPages(odt())) as HTMLElement[];
    const page = desk!.querySelector<HTMLElement>("section.odt-page")!;
    expect(desk!.className).toBe("odt-desk");
    expect([page.style.width, page.style.minHeight, page.style.padding]).toEqual(["21cm", "29.7cm", "2cm"]);
    expect([...page.children].map((c) => [c.localName, c.textContent])).toEqual([
      ["header", ""],
      ["article", "Body"],
      ["footer", ""],
    ]);
  });

  it("takes the page size, margins and header of the master page", async () => {
    const [desk] = (await buildOdtPages(
      odt(
        `<office:automatic-styles><style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="8.5in" fo:page-height="11in" fo:margin-top="1in" fo:margin-right="0.5in" fo:margin-bottom="1in" fo:margin-left="0.75in"/></style:page-layout></office:automatic-styles>` +
          `<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"><style:header><text:p>Head</text:p></style:header></style:master-page></office:master-styles>`,
      ),
    )) as HTMLElement[];
    const page = desk!.querySelector<HTMLElement>("section.odt-page")!;
    expect([page.style.width, page.style.minHeight, page.style.padding]).toEqual(["8.5in", "11in", "1in 0.5in 1in 0.75in"]);
    expect(page.querySelector("header")!.textContent).toBe("Head");
  });
});
