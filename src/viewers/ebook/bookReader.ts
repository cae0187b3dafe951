// Wraps the EPUB reader: loads the book from the zip, cleans every section
// and refuses scripts before anything is loaded, works out progress and the
// chapter in effect, and handles links inside the book.

import * as CFI from "foliate-js/epubcfi.js";
import { EPUB } from "foliate-js/epub.js";
import type { Resolved } from "foliate-js/epub.js";

import { CLEANED_TYPES, cleanSection } from "./parse/cleanSection";
import { bookFraction, entryInEffect, flattenToc, groupToc, sectionSizes } from "./parse/bookProgress";
import type { SectionGroup, TocEntry } from "./parse/bookProgress";
import { makeZipLoader } from "./zipLoader";

export interface BookLocation {
  fraction: number;
  chapter: string;
  tocId: number | null;
  cfi: string;
  atStart: boolean;
  atEnd: boolean;
}

export interface BookCallbacks {
  onDocLoad(doc: Document): void;
  onRelocate(location: BookLocation): void;
  onExternalLink(address: string): void;
}

/** The renderer element of the paginator or the fixed-layout renderer. */
export type Renderer = HTMLElement & {
  open(book: EPUB): void;
  goTo(target: Resolved): Promise<void>;
  next(): Promise<void>;
  prev(): Promise<void>;
  setStyles?(styles: [string, string]): void;
  destroy(): void;
  atStart?: boolean;
  atEnd?: boolean;
};

interface RelocateDetail {
  index: number;
  range?: Range | null;
  fraction?: number;
  size?: number;
}

const SCRIPT_TYPE = /script/i;
const OUTSIDE = /^(https?:|mailto:)/i;

/** Where `fragment` lies against the start of `range`, in the range's document. */
function fragmentReached(range: Range, fragment: string): boolean | null {
  const doc = range.startContainer.ownerDocument ?? (range.startContainer as Document);
  const target = doc.getElementById(fragment) ?? doc.querySelector(`[name="${CSS.escape(fragment)}"]`);
  if (!target) return null;
  const at = doc.createRange();
  at.selectNode(target);
  return at.compareBoundaryPoints(Range.START_TO_START, range) <= 0;
}

export class BookReader {
  readonly toc: TocEntry[];
  readonly rtl: boolean;
  private groups: (SectionGroup | null)[];
  private sizes: number[];
  private destroyed = false;

  private constructor(
    readonly book: EPUB,
    readonly renderer: Renderer,
    private readonly callbacks: BookCallbacks,
  ) {
    this.toc = flattenToc(book.toc);
    this.rtl = book.dir === "rtl";
    this.sizes = sectionSizes(book.sections);
    this.groups = groupToc(
      this.toc,
      (href) => book.resolveHref(href)?.index ?? null,
      book.sections.length,
    );
  }

  static async open(bytes: Uint8Array, callbacks: BookCallbacks): Promise<BookReader> {
    const book = await new EPUB(makeZipLoader(bytes)).init();
    if (book.sections.length === 0) throw new Error("This book has no pages.");
    BookReader.guard(book);
    const fixed = book.rendition?.layout === "pre-paginated";
    if (fixed) await import("foliate-js/fixed-layout.js");
    else await import("foliate-js/paginator.js");
    const renderer = document.createElement(fixed ? "foliate-fxl" : "foliate-paginator") as Renderer;
    const reader = new BookReader(book, renderer, callbacks);
    renderer.addEventListener("load", (e) => reader.onLoad((e as CustomEvent<{ doc: Document; index: number }>).detail));
    renderer.addEventListener("relocate", (e) => reader.onRelocate((e as CustomEvent<RelocateDetail>).detail));
    renderer.open(book);
    return reader;
  }

  /** Refuses scripts and cleans every section before the web view sees it. */
  private static guard(book: EPUB): void {
    book.transformTarget?.addEventListener("data", (event) => {
      const detail = (event as CustomEvent<{ data: unknown; type: unknown }>).detail;
      const type = String(detail.type ?? "");
      if (SCRIPT_TYPE.test(type)) {
        detail.data = "";
        detail.type = "text/plain";
        return;
      }
      if (!CLEANED_TYPES.includes(type)) return;
      const cleaned = Promise.resolve(detail.data).then((data) =>
        cleanSection(typeof data === "string" ? data : "", type),
      );
      detail.data = cleaned.then((c) => c.text);
      detail.type = cleaned.then((c) => c.type);
    });
  }

  get fixedLayout(): boolean {
    return this.book.rendition?.layout === "pre-paginated";
  }

  cfiOf(index: number, range?: Range | null): string {
    const base = this.book.sections[index]?.cfi ?? CFI.fake.fromIndex(index);
    if (!range) return base;
    try {
      return CFI.joinIndir(base, CFI.fromRange(range));
    } catch {
      return base;
    }
  }

  private resolve(target: number | string): Resolved | null {
    if (typeof target === "number") return { index: target };
    if (CFI.isCFI.test(target)) return this.book.resolveCFI(target);
    return this.book.resolveHref(target);
  }

  /** Goes to a section index, a CFI or a link within the book; false when it names no section. */
  async goTo(target: number | string): Promise<boolean> {
    const resolved = this.resolve(target);
    if (!resolved || !(resolved.index >= 0) || resolved.index >= this.book.sections.length) return false;
    await this.renderer.goTo(resolved);
    return true;
  }

  next = () => this.renderer.next();
  prev = () => this.renderer.prev();
  left = () => (this.rtl ? this.next() : this.prev());
  right = () => (this.rtl ? this.prev() : this.next());

  setStyles(styles: [string, string]): void {
    if (!this.fixedLayout) this.renderer.setStyles?.(styles);
  }

  async start(place: string | null): Promise<void> {
    if (place) {
      try {
        if (await this.goTo(place)) return;
      } catch {
        // falls through to the warning below
      }
      console.warn("Could not go back to the saved place.");
    }
    const first = this.book.sections.findIndex((s) => s.linear !== "no");
    await this.goTo(first < 0 ? 0 : first);
  }

  destroy(): void {
    if (this.destroyed) return;
    this.destroyed = true;
    try {
      this.renderer.destroy();
    } catch {
      // a renderer that never showed a section has nothing to tear down
    }
    this.renderer.remove();
    this.book.destroy();
  }

  private onLoad({ doc, index }: { doc: Document; index: number }): void {
    const section = this.book.sections[index];
    doc.addEventListener("click", (event) => {
      const link = (event.target as Element | null)?.closest?.("a, area");
      if (!link) return;
      const href = link.getAttribute("href") ?? link.getAttributeNS("http://www.w3.org/1999/xlink", "href");
      if (href === null) return;
      event.preventDefault();
      if (this.book.isExternal(href)) {
        if (OUTSIDE.test(href)) this.callbacks.onExternalLink(href);
        return;
      }
      const within = section?.resolveHref?.(href) ?? href;
      this.goTo(within).then(
        (went) => went || console.warn(`Could not follow the link ${href}.`),
        (error: unknown) => console.warn(`Could not follow the link ${href}.`, error),
      );
    });
    this.callbacks.onDocLoad(doc);
  }

  private onRelocate({ index, range, fraction = 0, size = 0 }: RelocateDetail): void {
    if (this.destroyed) return;
    const tocId = entryInEffect(this.groups[index] ?? null, range ? (f) => fragmentReached(range, f) : null);
    const entry = tocId === null ? undefined : this.toc[tocId];
    const last = this.book.sections.length - 1;
    this.callbacks.onRelocate({
      fraction: bookFraction(this.sizes, index, fraction, size),
      chapter: entry?.label ?? "",
      tocId,
      cfi: this.cfiOf(index, range),
      atStart: this.renderer.atStart ?? index <= 0,
      atEnd: this.renderer.atEnd ?? index >= last,
    });
  }
}
