// OpenDocument namespaces; elements and attributes are matched by these.
export const NS = {
  office: "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
  style: "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
  text: "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
  draw: "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
  fo: "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
  svg: "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
  presentation: "urn:oasis:names:tc:opendocument:xmlns:presentation:1.0",
  table: "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
  xlink: "http://www.w3.org/1999/xlink",
} as const;

/** True when the element is `ns:localName`. */
export const isElement = (el: Element, ns: string, localName: string): boolean =>
  el.namespaceURI === ns && el.localName === localName;
