// XML through the web view's own parser, with small helpers for walking
// namespaced documents (OpenDocument, OOXML, EPUB, FictionBook).

export class XmlError extends Error {
  constructor(message = "The XML is not well formed.") {
    super(message);
    this.name = "XmlError";
  }
}

/** Parses XML; a parser error becomes an XmlError. */
export function parseXml(text: string): Document {
  const doc = new DOMParser().parseFromString(text, "application/xml");
  const root = doc.documentElement;
  if (!root || root.localName === "parsererror" || doc.getElementsByTagName("parsererror").length > 0) {
    throw new XmlError();
  }
  return doc;
}

function matches(el: Element, localName?: string, ns?: string): boolean {
  if (localName !== undefined && el.localName !== localName) return false;
  if (ns !== undefined && el.namespaceURI !== ns) return false;
  return true;
}

/** Element children, optionally only those with this local name (and namespace). */
export function childElements(parent: Element | Document, localName?: string, ns?: string): Element[] {
  const out: Element[] = [];
  for (let c = parent.firstElementChild; c; c = c.nextElementSibling) {
    if (matches(c, localName, ns)) out.push(c);
  }
  return out;
}

export function firstChild(parent: Element | Document, localName: string, ns?: string): Element | null {
  for (let c = parent.firstElementChild; c; c = c.nextElementSibling) {
    if (matches(c, localName, ns)) return c;
  }
  return null;
}

/** Every element below `parent` with this local name (and namespace), in document order. */
export function descendants(parent: Element | Document, localName: string, ns?: string): Element[] {
  // A walk of our own: copying a live collection is quadratic in some DOMs.
  const out: Element[] = [];
  let el: Element | null = parent.firstElementChild;
  while (el) {
    if (matches(el, localName, ns)) out.push(el);
    if (el.firstElementChild) {
      el = el.firstElementChild;
      continue;
    }
    let up: Node | null = el;
    el = null;
    while (up && up !== parent) {
      const next: Element | null = (up as Element).nextElementSibling;
      if (next) {
        el = next;
        break;
      }
      up = up.parentNode;
    }
  }
  return out;
}

/** An attribute by namespace and local name, or by qualified or local name without a namespace. */
export function attr(el: Element, localName: string, ns?: string): string | null {
  if (ns !== undefined) return el.getAttributeNS(ns, localName);
  const direct = el.getAttribute(localName);
  if (direct !== null) return direct;
  for (const a of Array.from(el.attributes)) if (a.localName === localName) return a.value;
  return null;
}
