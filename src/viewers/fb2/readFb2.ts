// FictionBook 2 to page elements made by the interface itself (never the
// book's own markup), with the word count and the pictures as data URLs.

import { XmlError, attr, childElements, firstChild, parseXml } from "../../formats/xml";

export interface Fb2Book {
  title: string;
  authors: string[];
  page: DocumentFragment;
  words: number;
}

const XLINK = "http://www.w3.org/1999/xlink";
const PICTURE_TYPES = new Set(["image/png", "image/jpeg", "image/jpg", "image/gif", "image/webp"]);
const LINK_SCHEMES = /^(#|https?:|mailto:)/i;

/** The text in the declared encoding, or UTF-8. */
export function decodeFb2(bytes: Uint8Array): string {
  const head = new TextDecoder("latin1").decode(bytes.subarray(0, 200));
  const label = /encoding\s*=\s*["']([^"']+)["']/i.exec(head)?.[1];
  let decoder: TextDecoder;
  try {
    decoder = new TextDecoder(label ?? "utf-8");
  } catch {
    decoder = new TextDecoder("utf-8");
  }
  return decoder.decode(bytes);
}

const collapse = (text: string | null | undefined) => (text ?? "").replace(/\s+/g, " ").trim();

function hrefOf(el: Element): string {
  return el.getAttributeNS(XLINK, "href") ?? el.getAttribute("l:href") ?? el.getAttribute("href") ?? "";
}

function authorName(author: Element): string {
  const part = (name: string) => collapse(firstChild(author, name)?.textContent);
  const full = ["first-name", "middle-name", "last-name"].map(part).filter(Boolean).join(" ");
  return full || part("nickname");
}

class Converter {
  words = 0;
  private headings = 0;
  constructor(
    private readonly doc: Document,
    private readonly pictures: Map<string, string>,
  ) {}

  picture(el: Element): HTMLImageElement | null {
    const url = this.pictures.get(hrefOf(el).replace(/^#/, ""));
    if (!url) return null;
    const img = this.doc.createElement("img");
    img.src = url;
    img.alt = el.getAttribute("alt") ?? "";
    img.className = "fb2-picture";
    return img;
  }

  inline(source: Element, target: Node): void {
    for (let node = source.firstChild; node; node = node.nextSibling) {
      if (node.nodeType === Node.TEXT_NODE || node.nodeType === Node.CDATA_SECTION_NODE) {
        const text = node.nodeValue ?? "";
        this.words += text.split(/\s+/).filter(Boolean).length;
        target.appendChild(this.doc.createTextNode(text));
      } else if (node.nodeType === Node.ELEMENT_NODE) {
        const el = node as Element;
        const made = this.inlineElement(el);
        if (made) target.appendChild(made);
      }
    }
  }

  private wrap(tag: string, source: Element): HTMLElement {
    const el = this.doc.createElement(tag);
    this.inline(source, el);
    return el;
  }

  private inlineElement(el: Element): Node | null {
    const tags: Record<string, string> = {
      emphasis: "em",
      strong: "strong",
      strikethrough: "s",
      sub: "sub",
      sup: "sup",
      code: "code",
      style: "span",
    };
    const tag = tags[el.localName];
    if (tag) return this.wrap(tag, el);
    if (el.localName === "a") {
      const link = this.doc.createElement("a");
      const href = hrefOf(el);
      if (LINK_SCHEMES.test(href)) link.setAttribute("href", href);
      this.inline(el, link);
      if (el.getAttribute("type") !== "note") return link;
      const sup = this.doc.createElement("sup");
      sup.appendChild(link);
      return sup;
    }
    if (el.localName === "image") return this.picture(el);
    const bare = this.doc.createDocumentFragment();
    this.inline(el, bare);
    return bare;
  }

  blocks(source: Element, target: Node, depth: number): void {
    for (const child of childElements(source)) {
      const made = this.block(child, depth);
      if (!made) continue;
      const id = child.getAttribute("id");
      if (id && made instanceof Element && !made.hasAttribute("id")) made.setAttribute("id", id);
      target.appendChild(made);
    }
  }

  private withClass(tag: string, className: string): HTMLElement {
    const el = this.doc.createElement(tag);
    el.className = className;
    return el;
  }

  private block(el: Element, depth: number): Node | null {
    switch (el.localName) {
      case "section": {
        const section = this.doc.createElement("section");
        this.blocks(el, section, depth + 1);
        return section;
      }
      case "title": {
        const heading = this.doc.createElement(`h${Math.min(6, depth + 1)}`);
        heading.id = el.getAttribute("id") ?? `fb2-heading-${this.headings++}`;
        const paragraphs = childElements(el, "p");
        if (paragraphs.length === 0) this.inline(el, heading);
        paragraphs.forEach((p, i) => {
          if (i > 0) heading.appendChild(this.doc.createElement("br"));
          this.inline(p, heading);
        });
        return heading;
      }
      case "p":
      case "v":
        return this.wrap("p", el);
      case "subtitle":
      case "text-author": {
        const p = this.withClass("p", `fb2-${el.localName}`);
        this.inline(el, p);
        return p;
      }
      case "empty-line":
        return this.doc.createElement("br");
      case "image":
        return this.picture(el);
      case "epigraph":
      case "cite":
      case "annotation":
      case "poem":
      case "stanza": {
        const quote = ["poem", "stanza"].includes(el.localName) ? "div" : "blockquote";
        const box = this.withClass(quote, `fb2-${el.localName}`);
        this.blocks(el, box, depth);
        return box;
      }
      case "table": {
        const table = this.doc.createElement("table");
        for (const tr of childElements(el, "tr")) {
          const row = this.doc.createElement("tr");
          for (const cell of childElements(tr)) row.appendChild(this.wrap(cell.localName === "th" ? "th" : "td", cell));
          table.appendChild(row);
        }
        return table;
      }
      default:
        return null;
    }
  }
}

export const TOO_DEEP = "This book is nested too deeply to show.";

/** Converts a FictionBook file; fails with a message a reader can show. */
export function readFb2(bytes: Uint8Array, doc: Document = document): Fb2Book {
  try {
    return convert(bytes, doc);
  } catch (error) {
    // The parser and the converter recurse once per level of nesting.
    if (error instanceof RangeError) throw new Error(TOO_DEEP);
    throw error;
  }
}

function convert(bytes: Uint8Array, doc: Document): Fb2Book {
  let xml: Document;
  try {
    xml = parseXml(decodeFb2(bytes));
  } catch (error) {
    if (error instanceof XmlError) throw new Error("This book's XML is damaged.");
    throw error;
  }
  const root = xml.documentElement;
  if (root.localName !== "FictionBook") throw new Error("This is not a FictionBook file.");

  const pictures = new Map<string, string>();
  for (const binary of childElements(root, "binary")) {
    const id = binary.getAttribute("id");
    const type = (binary.getAttribute("content-type") ?? "").toLowerCase();
    if (!id || !PICTURE_TYPES.has(type)) continue;
    pictures.set(id, `data:${binary.getAttribute("content-type")};base64,${(binary.textContent ?? "").replace(/\s+/g, "")}`);
  }

  const info = firstChild(firstChild(root, "description") ?? root, "title-info");
  const title = collapse(info ? firstChild(info, "book-title")?.textContent : "");
  const authors = info ? childElements(info, "author").map(authorName).filter(Boolean) : [];

  const converter = new Converter(doc, pictures);
  const page = doc.createDocumentFragment();
  const coverpage = info && firstChild(info, "coverpage");
  const coverImage = coverpage && firstChild(coverpage, "image");
  const cover = coverImage ? converter.picture(coverImage) : null;
  if (cover) {
    cover.className = "fb2-cover";
    page.appendChild(cover);
  }
  for (const body of childElements(root, "body")) {
    const block = doc.createElement("div");
    block.className = attr(body, "name") === "notes" ? "fb2-body fb2-notes" : "fb2-body";
    converter.blocks(body, block, 0);
    page.appendChild(block);
  }
  return { title, authors, page, words: converter.words };
}
