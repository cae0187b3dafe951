// OpenDocument presentations: the program's own reader, drawing text
// boxes, pictures, tables and filled rectangles and ellipses with
// positioned HTML.

import { attr, childElements, descendants, firstChild, parseXml } from "../../../formats/xml";
import { openZip } from "../../../formats/zip";
import type { ZipArchive, ZipEntry } from "../../../formats/zip";
import type { DeckProgress, Slide, SlideDeck } from "../deck";
import { lengthPt, transformDegrees } from "../parse/measures";
import { nextTask } from "../../services/nextTask";
import { makeElement, newSlide, placeBox, placeholderBox, timeSlicer } from "../slideElements";
import { NS, isElement } from "./namespaces";
import { paragraphBlocks, textBox } from "./odpText";
import { StyleBook } from "./styleBook";
import type { Properties } from "./styleBook";

const DEFAULT_WIDTH = 720;
const DEFAULT_HEIGHT = 540;

const PICTURE_TYPES: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  svg: "image/svg+xml",
  webp: "image/webp",
};

const kept = (name: string) => name.endsWith(".xml") || name.startsWith("Pictures/");

/** Object URLs of the package's pictures, one per entry however often used. */
class Pictures {
  private readonly urls = new Map<string, string | null>();
  constructor(private readonly zip: ZipArchive) {}

  url(href: string | null): string | null {
    if (!href) return null;
    const entry: ZipEntry | undefined = this.zip.find(href);
    if (!entry || !kept(entry.name) || entry.isDirectory) return null;
    if (this.urls.has(entry.name)) return this.urls.get(entry.name)!;
    let url: string | null = null;
    try {
      const ext = entry.name.split(".").pop()?.toLowerCase() ?? "";
      const type = PICTURE_TYPES[ext];
      const bytes = this.zip.read(entry);
      url = URL.createObjectURL(new Blob([bytes as BlobPart], type ? { type } : {}));
    } catch {
      url = null;
    }
    this.urls.set(entry.name, url);
    return url;
  }

  close(): void {
    for (const url of this.urls.values()) if (url) URL.revokeObjectURL(url);
    this.urls.clear();
  }
}

function slideSize(styles: Document | null): { width: number; height: number } {
  if (!styles) return { width: DEFAULT_WIDTH, height: DEFAULT_HEIGHT };
  const master = descendants(styles, "master-page", NS.style)[0];
  const layoutName = master ? attr(master, "page-layout-name", NS.style) : null;
  const layouts = descendants(styles, "page-layout", NS.style);
  const layout = layouts.find((l) => layoutName !== null && attr(l, "name", NS.style) === layoutName) ?? layouts[0];
  const props = layout ? firstChild(layout, "page-layout-properties", NS.style) : null;
  const width = props ? lengthPt(attr(props, "page-width", NS.fo)) : 0;
  const height = props ? lengthPt(attr(props, "page-height", NS.fo)) : 0;
  return { width: width || DEFAULT_WIDTH, height: height || DEFAULT_HEIGHT };
}

/** Fill, border and vertical alignment of a box. */
function applyBox(el: HTMLElement, g: Properties, asShape: boolean): void {
  const fill = g.fill ?? (asShape ? "solid" : "none");
  if (fill === "solid" || (fill === "gradient" && g["fill-color"])) {
    el.style.backgroundColor = g["fill-color"] ?? "#729fcf";
  }
  const stroke = g.stroke ?? (asShape ? "solid" : "none");
  if (stroke !== "none") {
    const width = Math.max(0.75, lengthPt(g["stroke-width"]));
    el.style.border = `${width}pt ${stroke === "dash" ? "dashed" : "solid"} ${g["stroke-color"] ?? "#3465a4"}`;
  }
  const align = g["textarea-vertical-align"];
  if (align !== undefined) {
    el.style.justifyContent = align === "middle" ? "center" : align === "bottom" ? "flex-end" : "flex-start";
  }
}

class OdpDrawer {
  constructor(
    private readonly styles: StyleBook,
    private readonly pictures: Pictures,
  ) {}

  private frame(el: Element, presentationClass: string | null, graphic: Properties, presentation: ReturnType<StyleBook["lookup"]>): HTMLElement | null {
    for (const child of childElements(el)) {
      if (isElement(child, NS.draw, "text-box")) {
        const box = makeElement("div", "slide-shape");
        applyBox(box, { ...presentation.graphic, ...graphic }, false);
        box.append(textBox(child, presentationClass, presentation, this.styles));
        return box;
      }
      if (isElement(child, NS.draw, "image")) {
        const url = this.pictures.url(attr(child, "href", NS.xlink));
        if (!url) {
          const box = makeElement("div", "slide-shape");
          box.append(placeholderBox("Picture"));
          return box;
        }
        const box = makeElement("div", "slide-crop");
        const img = makeElement("img", "slide-picture");
        img.alt = "";
        img.src = url;
        box.append(img);
        return box;
      }
      if (isElement(child, NS.table, "table")) {
        const box = makeElement("div", "slide-shape");
        box.append(this.table(child));
        return box;
      }
      // An embedded chart or sheet comes before its replacement picture.
      if (isElement(child, NS.draw, "object") || isElement(child, NS.draw, "plugin")) {
        const box = makeElement("div", "slide-shape");
        box.append(placeholderBox("Object"));
        return box;
      }
    }
    return null;
  }

  private table(source: Element): HTMLTableElement {
    const table = makeElement("table", "slide-table");
    const body = makeElement("tbody");
    for (const row of descendants(source, "table-row", NS.table)) {
      const tr = makeElement("tr");
      for (const cell of childElements(row, "table-cell", NS.table)) {
        const td = makeElement("td", "slide-cell-lined");
        const cols = Number(attr(cell, "number-columns-spanned", NS.table));
        const rows = Number(attr(cell, "number-rows-spanned", NS.table));
        if (cols > 1) td.colSpan = cols;
        if (rows > 1) td.rowSpan = rows;
        paragraphBlocks(cell, td, this.styles);
        tr.append(td);
      }
      body.append(tr);
    }
    table.append(body);
    return table;
  }

  private shape(el: Element, graphic: Properties): HTMLElement {
    const box = makeElement("div", "slide-shape slide-filled");
    applyBox(box, graphic, true);
    const geometry = firstChild(el, "enhanced-geometry", NS.draw);
    const kind = isElement(el, NS.draw, "ellipse") ? "ellipse" : attr(geometry ?? el, "type", NS.draw);
    if (kind === "ellipse" || kind === "circle") box.style.borderRadius = "50%";
    else if (kind === "round-rectangle") box.style.borderRadius = "12%";
    if (childElements(el).some((c) => isElement(c, NS.text, "p") || isElement(c, NS.text, "list"))) {
      const text = textBox(el, null, this.styles.lookup("graphic", attr(el, "style-name", NS.draw)), this.styles);
      text.style.justifyContent = box.style.justifyContent || "center";
      box.append(text);
    }
    return box;
  }

  /** The slide item of a drawing element, or null when it is not drawn. */
  item(el: Element): HTMLElement | null {
    if (el.namespaceURI !== NS.draw) return null;
    if (el.localName === "g") {
      const group = makeElement("div", "slide-group");
      group.style.position = "absolute";
      group.style.inset = "0";
      for (const child of childElements(el)) {
        const item = this.item(child);
        if (item) group.append(item);
      }
      return group;
    }
    const presentationClass = attr(el, "class", NS.presentation);
    const graphic = this.styles.lookup("graphic", attr(el, "style-name", NS.draw)).graphic;
    let out: HTMLElement | null = null;
    if (el.localName === "frame") {
      const presentation = this.styles.lookup("presentation", attr(el, "style-name", NS.presentation));
      out = this.frame(el, presentationClass, graphic, presentation);
    } else if (el.localName === "custom-shape" || el.localName === "rect" || el.localName === "ellipse") {
      out = this.shape(el, graphic);
    }
    if (!out) return null;
    out.classList.add("slide-item");
    placeBox(out, {
      left: lengthPt(attr(el, "x", NS.svg)),
      top: lengthPt(attr(el, "y", NS.svg)),
      width: lengthPt(attr(el, "width", NS.svg)),
      height: lengthPt(attr(el, "height", NS.svg)),
    });
    const degrees = transformDegrees(attr(el, "transform", NS.draw));
    if (degrees !== 0) out.style.transform = `rotate(${degrees}deg)`;
    return out;
  }

  notes(page: Element): HTMLElement | null {
    const notes = firstChild(page, "notes", NS.presentation);
    if (!notes) return null;
    const frame = childElements(notes, "frame", NS.draw).find((f) => attr(f, "class", NS.presentation) === "notes");
    if (!frame || (frame.textContent ?? "").trim() === "") return null;
    const out = makeElement("div", "slide-notes");
    paragraphBlocks(firstChild(frame, "text-box", NS.draw) ?? frame, out, this.styles);
    return out;
  }
}

const collapse = (text: string | null) => (text ?? "").replace(/\s+/g, " ").trim();

/** Reads an OpenDocument presentation into a deck. */
export async function readOdp(bytes: ArrayBuffer | Uint8Array, progress?: DeckProgress): Promise<SlideDeck> {
  const zip = openZip(bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes));
  const contentEntry = zip.find("content.xml");
  if (!contentEntry) throw new Error("There is no content.xml in this file.");
  // Each big step is a task of its own, so the window gets turns between them.
  const contentText = zip.text(contentEntry);
  await nextTask();
  const content = parseXml(contentText);
  await nextTask();
  const stylesEntry = zip.find("styles.xml");
  const styles = stylesEntry ? parseXml(zip.text(stylesEntry)) : null;
  await nextTask();

  const book = new StyleBook([styles, content]);
  const { width, height } = slideSize(styles);
  const masters = new Map<string, Element>();
  if (styles) {
    for (const master of descendants(styles, "master-page", NS.style)) {
      masters.set(attr(master, "name", NS.style) ?? "", master);
    }
  }

  const pictures = new Pictures(zip);
  const drawer = new OdpDrawer(book, pictures);
  const pages = descendants(content, "page", NS.draw);
  const slides: Slide[] = [];
  const pause = timeSlicer();
  try {
    for (const page of pages) {
      const el = newSlide(width, height);
      const masterName = attr(page, "master-page-name", NS.draw);
      const master = masterName !== null ? masters.get(masterName) : undefined;
      const pageProps = {
        ...(master ? book.lookup("drawing-page", attr(master, "style-name", NS.draw)).page : {}),
        ...book.lookup("drawing-page", attr(page, "style-name", NS.draw)).page,
      };
      if (pageProps.fill === "solid" && pageProps["fill-color"]) el.style.backgroundColor = pageProps["fill-color"];
      if (master) {
        for (const child of childElements(master)) {
          if (attr(child, "class", NS.presentation) !== null) continue;
          if (attr(child, "placeholder", NS.presentation) === "true") continue;
          const item = drawer.item(child);
          if (item) el.append(item);
        }
      }
      let title = "";
      for (const child of childElements(page)) {
        const item = drawer.item(child);
        if (item) el.append(item);
        if (!title && attr(child, "class", NS.presentation) === "title") title = collapse(child.textContent);
      }
      slides.push({ el, title, notes: drawer.notes(page) });
      progress?.(slides.length, pages.length);
      await pause();
    }
  } catch (error) {
    pictures.close();
    throw error;
  }
  let closed = false;
  return {
    width,
    height,
    slides,
    close: () => {
      if (closed) return;
      closed = true;
      pictures.close();
    },
  };
}
