// Markdown to sanitised HTML, shared by the Markdown and notebook viewers.

import { Marked, type Links, type Token } from "marked";

import { assetUrl, inApp } from "../../platform";
import { hasScheme, resolveHref } from "../services/paths";
import { isDrivePath } from "./drivePath";
import type { PartSource } from "./renderedParts";
import { createSanitizer } from "./sanitizer";
import { createSlugger } from "./slugger";

// Both are set for the length of one synchronous renderMarkdown call.
let slug: (source: string) => string = createSlugger();
let folder: string | null = null;

const marked = new Marked({
  gfm: true,
  renderer: {
    heading({ tokens, depth, text }) {
      const inner = this.parser.parseInline(tokens);
      return `<h${depth} id="${slug(text)}">${inner}</h${depth}>\n`;
    },
  },
});

const sanitizer = createSanitizer();

// Relative pictures load from the document's folder through the local-file
// scheme; only inside the application, where that scheme exists.
sanitizer.purify.addHook("afterSanitizeAttributes", (node) => {
  if (node.nodeName !== "IMG" || folder === null || !inApp) return;
  const src = node.getAttribute("src");
  if (src && (!hasScheme(src) || isDrivePath(src))) node.setAttribute("src", assetUrl(resolveHref(folder, src)));
});

/** Renders Markdown (GitHub flavour) with pictures resolved against `dir`. */
export function renderMarkdown(text: string, dir: string | null): string {
  const parts = new MarkdownParts(text, dir);
  let html = "";
  while (!parts.done) html += parts.next();
  return html;
}

export const TOO_DEEP = "This document's quotes or lists are nested too deeply to show.";

/** Source characters per part of a long document. */
export const PART_CHARS = 4_000;
/** Source characters per piece the Markdown reader reads at once. */
export const SEGMENT_CHARS = 4_000;

const FENCE = /^ {0,3}(`{3,}|~{3,})/;
const RAW_HTML = /^ {0,3}<(pre|script|style|textarea)(?:[\s>]|$)/i;
const COMMENT = /^ {0,3}<!--/;
// Other HTML blocks that run on across blank lines: the marked text ends them.
const OTHER_RAW: [RegExp, string][] = [
  [/^ {0,3}<\?/, "?>"],
  [/^ {0,3}<![A-Za-z]/, ">"],
  [/^ {0,3}<!\[CDATA\[/, "]]>"],
];
const HEADING = /^#{1,6}(?:[ \t]|$)/;
const LIST_ITEM = /^(?:[-+*]|\d{1,9}[.)])(?:[ \t]|$)/;
const DEFINITION = /^ {0,3}\[[^\]\n]+\]:/m;

/**
 * Markdown source cut into pieces of at least `size` characters, each cut
 * where a new top-level block must begin whatever came before: at a heading
 * line, or after a blank line at a line that is not indented and starts no
 * list item; never inside a fenced code block or a raw HTML block. The pieces
 * joined give the text back.
 */
export function segmentMarkdown(text: string, size = SEGMENT_CHARS): string[] {
  const pieces: string[] = [];
  let start = 0;
  let fence: { char: string; length: number } | null = null;
  let rawEnd: string | null = null;
  let blank = false;
  for (let at = 0; at < text.length; ) {
    const lf = text.indexOf("\n", at);
    const end = lf === -1 ? text.length : lf + 1;
    const line = text.slice(at, end).replace(/\r?\n$/, "");
    if (!fence && !rawEnd && at - start >= size) {
      const opensBlock = /^\S/.test(line) && !LIST_ITEM.test(line);
      if (HEADING.test(line) || (blank && opensBlock)) {
        pieces.push(text.slice(start, at));
        start = at;
      }
    }
    if (fence) {
      const close = FENCE.exec(line);
      if (close && close[1]![0] === fence.char && close[1]!.length >= fence.length && line.trim() === close[1]) {
        fence = null;
      }
    } else if (rawEnd) {
      if (line.toLowerCase().includes(rawEnd)) rawEnd = null;
    } else {
      const open = FENCE.exec(line);
      const raw = RAW_HTML.exec(line);
      if (open) fence = { char: open[1]![0]!, length: open[1]!.length };
      else if (raw) rawEnd = `</${raw[1]!.toLowerCase()}>`;
      else if (COMMENT.test(line)) rawEnd = "-->";
      else rawEnd = OTHER_RAW.find(([start]) => start.test(line))?.[1] ?? null;
      if (rawEnd && line.toLowerCase().includes(rawEnd, line.indexOf("<") + 2)) rawEnd = null;
    }
    blank = line.trim() === "";
    at = end;
  }
  pieces.push(text.slice(start));
  return pieces;
}

/**
 * A document rendered a part at a time: each `next` reads the following
 * pieces of about 4,000 source characters and renders and sanitises them.
 * The reader reads a piece at a time (reading a long text at once slows
 * down with its length in this web view); link definitions count for the
 * whole document and heading identifiers across parts, so the parts joined
 * equal the rendering of the whole text at once.
 */
export class MarkdownParts implements PartSource {
  private readonly segments: string[];
  private readonly links: Links = Object.create(null);
  private readonly slug = createSlugger();
  private readonly partCount: number;
  private at = 0;
  private index = 0;

  constructor(
    text: string,
    private readonly dir: string | null,
    segmentChars = SEGMENT_CHARS,
  ) {
    this.segments = segmentMarkdown(text, segmentChars);
    if (this.segments.length > 1 && DEFINITION.test(text)) {
      for (const segment of this.segments) this.lex(segment);
    }
    let parts = 0;
    for (let i = 0, size = 0; i < this.segments.length; i++) {
      size += this.segments[i]!.length;
      if (size >= PART_CHARS || i === this.segments.length - 1) {
        parts++;
        size = 0;
      }
    }
    this.partCount = Math.max(1, parts);
  }

  get count(): number {
    return this.partCount;
  }

  get done(): boolean {
    return this.index > 0 && this.at >= this.segments.length;
  }

  /** About one 1.6em line of body text per 80 source characters. */
  estimate(): string {
    return `${Math.round(PART_CHARS * 0.02)}em`;
  }

  /** The next part's sanitised markup. */
  next(): string {
    const tokens: Token[] = [];
    let size = 0;
    this.index++;
    slug = this.slug;
    folder = this.dir;
    try {
      while (this.at < this.segments.length && size < PART_CHARS) {
        const segment = this.segments[this.at++]!;
        size += segment.length;
        tokens.push(...this.lex(segment));
      }
      return sanitizer.sanitize(marked.parser(tokens));
    } catch (error) {
      // The reader and the writer recurse once per level of quotes and lists.
      if (error instanceof RangeError) throw new Error(TOO_DEEP);
      throw error;
    } finally {
      folder = null;
    }
  }

  /** Reads one piece; its link definitions join the document's, the first of a name winning. */
  private lex(segment: string): Token[] {
    const lexer = new marked.Lexer(marked.defaults);
    Object.assign(lexer.tokens.links, this.links);
    const tokens = lexer.lex(segment);
    for (const [name, link] of Object.entries(lexer.tokens.links)) this.links[name] ??= link;
    return tokens;
  }
}
