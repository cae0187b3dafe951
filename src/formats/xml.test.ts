import { describe, expect, it } from "vitest";

import { XmlError, attr, childElements, descendants, firstChild, parseXml } from "./xml";

const TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
const XML = `<?xml version="1.0"?>
<doc xmlns:text="${TEXT}" xmlns:o="urn:other">
  <text:p text:style-name="P1">one</text:p>
  <o:p>other</o:p>
  <text:h><text:p>nested</text:p></text:h>
</doc>`;

describe("xml helpers", () => {
  it("throws XmlError on malformed input", () => {
    expect(() => parseXml("<a><b></a>")).toThrow(XmlError);
  });

  it("walks children and descendants by local name and namespace", () => {
    const doc = parseXml(XML);
    const root = doc.documentElement;
    expect(childElements(root).length).toBe(3);
    expect(childElements(root, "p").length).toBe(2);
    expect(childElements(root, "p", TEXT).map((e) => e.textContent)).toEqual(["one"]);
    expect(firstChild(root, "p", "urn:other")?.textContent).toBe("other");
    expect(descendants(doc, "p", TEXT).map((e) => e.textContent)).toEqual(["one", "nested"]);
    expect(descendants(doc, "p").length).toBe(3);
  });

  it("reads attributes by namespace or by name", () => {
    const p = firstChild(parseXml(XML).documentElement, "p", TEXT)!;
    expect(attr(p, "style-name", TEXT)).toBe("P1");
    expect(attr(p, "style-name")).toBe("P1");
    expect(attr(p, "missing")).toBeNull();
  });
});
