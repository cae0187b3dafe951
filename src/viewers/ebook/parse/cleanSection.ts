// Cleans a book's section before the web view sees it: no scripts, no
// frames, no event attributes, no script addresses, and a security policy
// that lets the section load nothing from outside the book.

export const SECTION_POLICY =
  "default-src 'none'; script-src 'none'; object-src 'none'; frame-src 'none'; base-uri 'none'; " +
  "form-action 'none'; img-src blob: data:; media-src blob: data:; font-src blob: data:; " +
  "style-src blob: data: 'unsafe-inline'";

const XHTML = "application/xhtml+xml";
const HTML = "text/html";
const SVG = "image/svg+xml";
const XHTML_NS = "http://www.w3.org/1999/xhtml";

export const CLEANED_TYPES: readonly string[] = [XHTML, HTML, SVG];

const REMOVED = ["script", "iframe", "frame", "frameset", "embed", "applet", "base", "noscript"];
const ADDRESS_ATTRIBUTES = new Set(["href", "src", "action", "formaction", "data", "poster", "xlink:href"]);
const SCRIPT_ADDRESS = /^\s*(javascript|vbscript):/i;

function failed(doc: Document): boolean {
  return !doc.documentElement || doc.getElementsByTagName("parsererror").length > 0;
}

function byLocalName(doc: Document, names: readonly string[]): Element[] {
  return [...doc.getElementsByTagName("*")].filter((el) => names.includes(el.localName));
}

function clean(doc: Document): void {
  for (let node = doc.firstChild; node; ) {
    const next = node.nextSibling;
    if (node.nodeType === Node.PROCESSING_INSTRUCTION_NODE && /xsl/i.test(`${node.nodeName} ${node.nodeValue}`)) {
      node.parentNode?.removeChild(node);
    }
    node = next;
  }
  for (const el of byLocalName(doc, REMOVED)) el.remove();
  for (const el of byLocalName(doc, ["meta"])) if (el.hasAttribute("http-equiv")) el.remove();
  for (const el of byLocalName(doc, ["object"])) el.replaceWith(...el.childNodes);
  for (const el of doc.getElementsByTagName("*")) {
    for (const attribute of [...el.attributes]) {
      const name = attribute.name.toLowerCase();
      if (name.startsWith("on") || (ADDRESS_ATTRIBUTES.has(name) && SCRIPT_ADDRESS.test(attribute.value))) {
        el.removeAttributeNode(attribute);
      }
    }
  }
}

function policyMeta(doc: Document, ns: string | null): Element {
  const meta = ns ? doc.createElementNS(ns, "meta") : doc.createElement("meta");
  meta.setAttribute("http-equiv", "Content-Security-Policy");
  meta.setAttribute("content", SECTION_POLICY);
  return meta;
}

/** The size an SVG section asks for, for the fixed-layout renderer. */
function svgViewport(svg: Element): string | null {
  const box = svg.getAttribute("viewBox")?.trim().split(/[\s,]+/);
  const width = box?.[2] ?? svg.getAttribute("width");
  const height = box?.[3] ?? svg.getAttribute("height");
  const w = parseFloat(width ?? "");
  const h = parseFloat(height ?? "");
  return w > 0 && h > 0 ? `width=${w}, height=${h}` : null;
}

/**
 * A picture-format section shown inside an XHTML page of its own, so that
 * it carries the same policy as every other section.
 */
function wrapSvg(svg: Document): string {
  const page = document.implementation.createDocument(XHTML_NS, "html", null);
  const html = page.documentElement;
  const head = page.createElementNS(XHTML_NS, "head");
  head.appendChild(policyMeta(page, XHTML_NS));
  const viewport = svgViewport(svg.documentElement);
  if (viewport) {
    const meta = page.createElementNS(XHTML_NS, "meta");
    meta.setAttribute("name", "viewport");
    meta.setAttribute("content", viewport);
    head.appendChild(meta);
  }
  const style = page.createElementNS(XHTML_NS, "style");
  style.textContent = "html,body{margin:0;padding:0}svg{display:block;max-width:100%;max-height:100%;margin:auto}";
  head.appendChild(style);
  const body = page.createElementNS(XHTML_NS, "body");
  body.appendChild(page.importNode(svg.documentElement, true));
  html.append(head, body);
  return new XMLSerializer().serializeToString(page);
}

export interface CleanedSection {
  text: string;
  type: string;
}

/** Cleans a section of type XHTML, HTML or SVG; other types pass unchanged. */
export function cleanSection(text: string, type: string): CleanedSection {
  if (!CLEANED_TYPES.includes(type)) return { text, type };
  const parser = new DOMParser();
  let parsedAs = type;
  let doc = parser.parseFromString(text, type as DOMParserSupportedType);
  if (type !== HTML && failed(doc)) {
    parsedAs = HTML;
    doc = parser.parseFromString(text, HTML);
  }
  clean(doc);
  if (parsedAs === SVG) return { text: wrapSvg(doc), type: XHTML };

  const root = doc.documentElement;
  let head = byLocalName(doc, ["head"])[0];
  if (!head) {
    head = doc.createElementNS(parsedAs === HTML ? XHTML_NS : root.namespaceURI ?? XHTML_NS, "head");
    root.insertBefore(head, root.firstChild);
  }
  head.insertBefore(policyMeta(doc, parsedAs === HTML ? null : head.namespaceURI), head.firstChild);
  if (parsedAs === HTML) return { text: `<!DOCTYPE html>\n${root.outerHTML}`, type: HTML };
  return { text: new XMLSerializer().serializeToString(doc), type: XHTML };
}
