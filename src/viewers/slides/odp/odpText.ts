// Text of OpenDocument presentations: paragraphs, lists, spans and the
// text and paragraph properties of their styles.

import { attr, childElements } from "../../../formats/xml";
import { lengthPt } from "../parse/measures";
import { makeElement } from "../slideElements";
import { NS } from "./namespaces";
import type { Properties, StyleBook, StyleSets } from "./styleBook";

const CLASS_FONT_SIZES: Record<string, number> = { title: 36, subtitle: 24, outline: 24, notes: 12 };

export function applyTextProperties(el: HTMLElement, p: Properties): void {
  const size = p["font-size"];
  if (size && !size.endsWith("%")) el.style.fontSize = `${lengthPt(size)}pt`;
  if (p.color) el.style.color = p.color;
  if (p["font-weight"]) el.style.fontWeight = p["font-weight"];
  if (p["font-style"]) el.style.fontStyle = p["font-style"];
  const family = p["font-family"] ?? p["font-name"];
  if (family) el.style.fontFamily = `"${family.replace(/["']/g, "")}", sans-serif`;
  const underline = p["text-underline-style"];
  if (underline && underline !== "none") el.style.textDecoration = "underline";
}

export function applyParagraphProperties(el: HTMLElement, p: Properties): void {
  const align = p["text-align"];
  if (align) el.style.textAlign = align === "start" ? "left" : align === "end" ? "right" : align;
  if (p["margin-left"] !== undefined) el.style.marginLeft = `${lengthPt(p["margin-left"])}pt`;
  if (p["margin-top"] !== undefined) el.style.marginTop = `${lengthPt(p["margin-top"])}pt`;
  if (p["margin-bottom"] !== undefined) el.style.marginBottom = `${lengthPt(p["margin-bottom"])}pt`;
}

function inlineContent(source: Element, out: HTMLElement, styles: StyleBook): void {
  for (let node = source.firstChild; node; node = node.nextSibling) {
    if (node.nodeType === Node.TEXT_NODE || node.nodeType === Node.CDATA_SECTION_NODE) {
      out.append(node.nodeValue ?? "");
      continue;
    }
    if (node.nodeType !== Node.ELEMENT_NODE) continue;
    const el = node as Element;
    if (el.namespaceURI !== NS.text) continue;
    switch (el.localName) {
      case "span":
      case "a": {
        const href = el.localName === "a" ? attr(el, "href", NS.xlink) : null;
        const inner = href ? makeElement("a") : makeElement("span");
        if (href && inner instanceof HTMLAnchorElement) inner.setAttribute("href", href);
        applyTextProperties(inner, styles.lookup("text", attr(el, "style-name", NS.text)).text);
        inlineContent(el, inner, styles);
        out.append(inner);
        break;
      }
      case "s": {
        const count = Number(attr(el, "c", NS.text) ?? "1");
        out.append(" ".repeat(Number.isFinite(count) && count > 0 ? Math.min(count, 10000) : 1));
        break;
      }
      case "tab":
        out.append("\t");
        break;
      case "line-break":
        out.append(makeElement("br"));
        break;
    }
  }
}

/** Writes the paragraphs and lists of `container` into `out`. */
export function paragraphBlocks(container: Element, out: HTMLElement, styles: StyleBook): void {
  for (const child of childElements(container)) {
    if (child.namespaceURI !== NS.text) continue;
    if (child.localName === "p" || child.localName === "h") {
      const p = makeElement("p");
      const sets = styles.lookup("paragraph", attr(child, "style-name", NS.text));
      applyParagraphProperties(p, sets.paragraph);
      applyTextProperties(p, sets.text);
      inlineContent(child, p, styles);
      if (!p.firstChild) p.append(makeElement("br"));
      out.append(p);
    } else if (child.localName === "list") {
      const ul = makeElement("ul");
      for (const item of childElements(child)) {
        const li = makeElement("li");
        paragraphBlocks(item, li, styles);
        ul.append(li);
      }
      out.append(ul);
    }
  }
}

/** The text of a box: class font size, the style's properties, then its paragraphs. */
export function textBox(
  container: Element,
  presentationClass: string | null,
  sets: StyleSets,
  styles: StyleBook,
): HTMLDivElement {
  const box = makeElement("div", "slide-text");
  box.style.fontSize = `${CLASS_FONT_SIZES[presentationClass ?? ""] ?? 18}pt`;
  applyTextProperties(box, sets.text);
  applyParagraphProperties(box, sets.paragraph);
  paragraphBlocks(container, box, styles);
  if (presentationClass === "title" || presentationClass === "subtitle") box.style.justifyContent = "center";
  return box;
}
