// The HTML writer for OpenDocument text content: paragraphs, headings,
// spans, links, lists, tables, frames with pictures, bookmarks and notes
// become HTML elements of the given document. Unknown elements give their
// content; declarations, forms and change records give nothing.

import { attr, childElements } from "../xml";
import { NS } from "./namespaces";
import type { OdfStyles } from "./odfStyles";

export interface WriterContext {
  styles: OdfStyles;
  /** The address to show for a picture that the file names (null: none). */
  picture(href: string): string | null;
  /** The document the HTML elements belong to. */
  doc?: Document;
}

const SKIPPED = new Set([
  "sequence-decls",
  "variable-decls",
  "user-field-decls",
  "tracked-changes",
  "forms",
  "soft-page-break",
  "index-title-template",
  "table-of-content-source",
  "alphabetical-index-source",
  "illustration-index-source",
  "bibliography-source",
  "changed-region",
  "annotation",
  "annotation-end",
  "bookmark-end",
  "reference-mark-end",
]);

class Writer {
  private doc: Document;
  private notes: HTMLElement[] = [];

  constructor(private ctx: WriterContext) {
    this.doc = ctx.doc ?? document;
  }

  el<K extends keyof HTMLElementTagNameMap>(tag: K, css?: string): HTMLElementTagNameMap[K] {
    const e = this.doc.createElement(tag);
    if (css) e.style.cssText = css;
    return e;
  }

  /** Writes the children of an ODF element into `out`. */
  children(src: Element, out: Node, list?: ListContext): void {
    for (let n = src.firstChild; n; n = n.nextSibling) {
      if (n.nodeType === 3) out.appendChild(this.doc.createTextNode(n.nodeValue ?? ""));
      else if (n.nodeType === 1) this.node(n as Element, out, list);
    }
  }

  node(src: Element, out: Node, list?: ListContext): void {
    const name = src.localName;
    const ns = src.namespaceURI;
    if (SKIPPED.has(name)) return;
    if (ns === NS.text) {
      switch (name) {
        case "p":
        case "h":
          return this.paragraph(src, out);
        case "span":
          return this.span(src, out);
        case "a":
          return this.link(src, out);
        case "s": {
          const count = Math.min(Number(attr(src, "c", NS.text) ?? "1") || 1, 1000);
          out.appendChild(this.doc.createTextNode("\u00a0".repeat(count)));
          return;
        }
        case "tab":
          out.appendChild(this.doc.createTextNode("\u2003"));
          return;
        case "line-break":
          out.appendChild(this.el("br"));
          return;
        case "list":
          return this.list(src, out, list);
        case "bookmark":
        case "bookmark-start":
        case "reference-mark":
        case "reference-mark-start": {
          const id = attr(src, "name", NS.text);
          if (id) {
            const a = this.el("a");
            a.id = id;
            out.appendChild(a);
          }
          return;
        }
        case "note":
          return this.note(src, out);
        case "section": {
          const div = this.el("div", this.ctx.styles.css("paragraph", attr(src, "style-name", NS.text)));
          this.children(src, div);
          out.appendChild(div);
          return;
        }
      }
    } else if (ns === NS.table && name === "table") {
      return this.table(src, out);
    } else if (ns === NS.draw) {
      if (name === "frame") return this.frame(src, out);
      if (name === "image") return this.image(src, out);
      if (name === "a") return this.link(src, out);
      if (name === "text-box") {
        const div = this.el("div");
        this.children(src, div);
        out.appendChild(div);
        return;
      }
      // other drawing shapes keep only their text
      for (const p of childElements(src)) if (p.namespaceURI === NS.text) this.node(p, out);
      return;
    } else if (ns === NS.svg || ns === NS.office) {
      if (name === "annotation" || name === "binary-data" || name === "forms") return;
    }
    this.children(src, out, list);
  }

  paragraph(src: Element, out: Node): void {
    const styleName = attr(src, "style-name", NS.text);
    const css = this.ctx.styles.css("paragraph", styleName);
    let element: HTMLElement;
    if (src.localName === "h") {
      const level = Number(attr(src, "outline-level", NS.text)) || this.ctx.styles.outlineLevel(styleName) || 1;
      element = this.el(`h${Math.min(Math.max(level, 1), 6)}` as "h1", css);
    } else {
      element = this.el("p", css);
    }
    this.children(src, element);
    out.appendChild(element);
  }

  span(src: Element, out: Node): void {
    const css = this.ctx.styles.css("text", attr(src, "style-name", NS.text));
    const span = this.el("span", css);
    this.children(src, span);
    out.appendChild(span);
  }

  link(src: Element, out: Node): void {
    const a = this.el("a");
    const href = attr(src, "href", NS.xlink);
    if (href) a.setAttribute("href", href);
    this.children(src, a);
    out.appendChild(a);
  }

  list(src: Element, out: Node, outer?: ListContext): void {
    const level = (outer?.level ?? 0) + 1;
    const styleName =
      attr(src, "style-name", NS.text) ??
      outer?.style ??
      this.ctx.styles.paragraphListStyle(attr(childElements(childElements(src, "list-item")[0] ?? src, "p")[0] ?? src, "style-name", NS.text));
    const kind = this.ctx.styles.listLevel(styleName, level);
    const list = this.el(kind.ordered ? "ol" : "ul", `list-style-type:${kind.type}`);
    const context: ListContext = { level, style: styleName };
    for (const item of childElements(src)) {
      if (item.localName !== "list-item" && item.localName !== "list-header") continue;
      const li = this.el("li", item.localName === "list-header" ? "list-style-type:none" : undefined);
      this.children(item, li, context);
      list.appendChild(li);
    }
    out.appendChild(list);
  }

  note(src: Element, out: Node): void {
    const citation = childElements(src, "note-citation")[0]?.textContent ?? String(this.notes.length + 1);
    const body = childElements(src, "note-body")[0];
    const id = attr(src, "id", NS.text) ?? `note-${this.notes.length + 1}`;
    const sup = this.el("sup");
    const a = this.el("a");
    a.setAttribute("href", `#${id}`);
    a.textContent = citation;
    sup.appendChild(a);
    out.appendChild(sup);
    if (body) {
      const note = this.el("div");
      note.id = id;
      note.className = "odt-note";
      const mark = this.el("sup");
      mark.textContent = citation;
      note.appendChild(mark);
      this.children(body, note);
      this.notes.push(note);
    }
  }

  table(src: Element, out: Node): void {
    const table = this.el("table", this.ctx.styles.css("table", attr(src, "style-name", NS.table)));
    const columns: HTMLTableColElement[] = [];
    const rowsOf = (parent: Element, into: HTMLElement) => {
      for (const child of childElements(parent)) {
        switch (child.localName) {
          case "table-column": {
            const repeat = Math.min(Number(attr(child, "number-columns-repeated", NS.table)) || 1, 1024);
            const css = this.ctx.styles.css("table-column", attr(child, "style-name", NS.table));
            for (let i = 0; i < repeat; i++) columns.push(this.el("col", css));
            break;
          }
          case "table-columns":
          case "table-column-group":
          case "table-header-columns":
          case "table-rows":
          case "table-row-group":
            rowsOf(child, into);
            break;
          case "table-header-rows": {
            const head = this.el("thead");
            rowsOf(child, head);
            table.appendChild(head);
            break;
          }
          case "table-row":
            into.appendChild(this.row(child));
            break;
        }
      }
    };
    const body = this.el("tbody");
    rowsOf(src, body);
    if (columns.length) {
      const group = this.el("colgroup");
      group.append(...columns);
      table.prepend(group);
    }
    table.appendChild(body);
    out.appendChild(table);
  }

  row(src: Element): HTMLTableRowElement {
    const tr = this.el("tr", this.ctx.styles.css("table-row", attr(src, "style-name", NS.table)));
    for (const cell of childElements(src, "table-cell")) {
      const td = this.el("td", this.ctx.styles.css("table-cell", attr(cell, "style-name", NS.table)));
      const cols = Number(attr(cell, "number-columns-spanned", NS.table)) || 1;
      const rows = Number(attr(cell, "number-rows-spanned", NS.table)) || 1;
      if (cols > 1) td.colSpan = cols;
      if (rows > 1) td.rowSpan = rows;
      this.children(cell, td);
      const repeat = Math.min(Number(attr(cell, "number-columns-repeated", NS.table)) || 1, 1024);
      tr.appendChild(td);
      for (let i = 1; i < repeat; i++) tr.appendChild(td.cloneNode(true));
    }
    return tr;
  }

  frame(src: Element, out: Node): void {
    const width = attr(src, "width", NS.svg);
    const height = attr(src, "height", NS.svg);
    const image = childElements(src, "image", NS.draw)[0];
    if (image) {
      const img = this.imageElement(image);
      if (img) {
        if (width && /^[\d.]+(?:cm|mm|in|pt|px)$/.test(width)) img.style.width = width;
        if (height && /^[\d.]+(?:cm|mm|in|pt|px)$/.test(height)) img.style.height = height;
        out.appendChild(img);
      }
      return;
    }
    for (const child of childElements(src)) if (child.localName !== "image") this.node(child, out);
  }

  image(src: Element, out: Node): void {
    const img = this.imageElement(src);
    if (img) out.appendChild(img);
  }

  imageElement(src: Element): HTMLImageElement | null {
    const href = attr(src, "href", NS.xlink);
    let url: string | null = null;
    if (href) url = this.ctx.picture(href);
    else {
      const data = childElements(src, "binary-data", NS.office)[0]?.textContent?.replace(/\s+/g, "");
      if (data && /^[A-Za-z0-9+/=]+$/.test(data)) url = `data:image/png;base64,${data}`;
    }
    if (!url) return null;
    const img = this.el("img");
    img.src = url;
    img.alt = childElements(src.parentElement ?? src, "title", NS.svg)[0]?.textContent ?? "";
    return img;
  }

  /** Footnotes gathered so far, taken once. */
  takeNotes(): HTMLElement[] {
    const notes = this.notes;
    this.notes = [];
    return notes;
  }
}

interface ListContext {
  level: number;
  style: string | null;
}

/** The HTML of a list of ODF nodes, footnotes at the end. */
export function writeHtml(nodes: readonly Node[], ctx: WriterContext): DocumentFragment {
  const doc = ctx.doc ?? document;
  const writer = new Writer(ctx);
  const out = doc.createDocumentFragment();
  for (const node of nodes) {
    if (node.nodeType === 1) writer.node(node as Element, out);
    else if (node.nodeType === 3) out.appendChild(doc.createTextNode(node.nodeValue ?? ""));
  }
  appendNotes(out, writer.takeNotes(), doc);
  return out;
}

/**
 * As writeHtml, giving the window a turn (`yieldTask`) whenever a slice of
 * work has taken `sliceMs`.
 */
export async function writeHtmlInSlices(
  nodes: readonly Node[],
  ctx: WriterContext,
  yieldTask: () => Promise<void>,
  sliceMs = 30,
): Promise<DocumentFragment> {
  const doc = ctx.doc ?? document;
  const writer = new Writer(ctx);
  const out = doc.createDocumentFragment();
  let start = performance.now();
  for (const node of nodes) {
    if (node.nodeType === 1) writer.node(node as Element, out);
    else if (node.nodeType === 3) out.appendChild(doc.createTextNode(node.nodeValue ?? ""));
    if (performance.now() - start > sliceMs) {
      await yieldTask();
      start = performance.now();
    }
  }
  appendNotes(out, writer.takeNotes(), doc);
  return out;
}

function appendNotes(out: DocumentFragment, notes: HTMLElement[], doc: Document): void {
  if (!notes.length) return;
  const aside = doc.createElement("aside");
  aside.className = "odt-notes";
  aside.append(...notes);
  out.appendChild(aside);
}
