// Markdown to sanitised HTML, shared by the Markdown and notebook viewers.

import { Marked, type Links, type Token } from "marked";

import { assetUrl, inApp } from "../../platform";
import { hasScheme, resolveHref } from "../services/paths";
import { isDrivePath } from "./drivePath";
import { unfinishedFrom } from "./markupEnd";
import type { PartSource } from "./renderedParts";
import { createSanitizer } from "./sanitizer";
import { SEGMENT_CHARS, SegmentReader } from "./segments";
import { quickRules } from "./quickRules";
import { createSlugger } from "./slugger";

export { SEGMENT_CHARS, segmentMarkdown } from "./segments";

// Both are set for the length of one synchronous renderMarkdown call.
let slug: (source: string) => string = createSlugger();
let folder: string | null = null;

const marked = new Marked({
  gfm: true,
  tokenizer: quickRules,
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

/**
 * Quotes and lists nested deeper than this are refused. The reader and the
 * writer recurse once per level, so without a bound of its own the depth
 * that fails would depend on how far the script engine has optimised them,
 * and a document that passes would hold the window for seconds.
 */
export const MAX_NESTING = 1_000;
// The quote and list markers that begin a line, with their indentation.
const CONTAINERS = /^(?:[ \t]*(?:>|(?:[-+*]|\d{1,9}[.)])(?=[ \t]|$)))+/gm;

/** Throws TOO_DEEP when a line of `text` opens more nested quotes and lists than allowed. */
function checkNesting(text: string): void {
  if (text.length < MAX_NESTING) return;
  for (const [prefix] of text.matchAll(CONTAINERS)) {
    if (prefix.length < MAX_NESTING) continue;
    const indent = /^[ \t]*/.exec(prefix)![0].replace(/\t/g, "    ").length;
    const depth = prefix.replace(/[ \t]|\d/g, "").length;
    // a nested list item on a line of its own is indented past its parent's marker
    if (depth + Math.floor(indent / 2) > MAX_NESTING) throw new Error(TOO_DEEP);
  }
}

/**
 * Source characters per part of a long document. A part is read, written
 * and sanitised in one go, at several milliseconds per 1,000 characters in
 * this web view, so small parts let the window draw between them.
 */
export const PART_CHARS = 1_000;
/** Markup carried on to the next part stops growing past this length. */
const CARRIED_CHARS = 50_000;
/** Pieces that may hold link definitions: "]:" ends every label. */
const DEFINITION_END = "]:";

/**
 * A document rendered a part at a time: each `next` reads the following
 * pieces of about 1,000 source characters (or a few times that, as asked)
 * and renders and sanitises them.
 * The reader reads a piece at a time (reading a long text at once slows
 * down with its length in this web view), and the source is cut into pieces
 * only as far as the parts need. Link definitions count for the whole
 * document and heading identifiers across parts, so the parts joined equal
 * the rendering of the whole text at once.
 */
export class MarkdownParts implements PartSource {
  private readonly reader: SegmentReader;
  /** The pieces cut so far; `at` is the next one to render. */
  private readonly segments: string[] = [];
  private readonly links: Links = Object.create(null);
  private readonly slug = createSlugger();
  private at = 0;
  private index = 0;
  /**
   * Markup of the blocks whose raw HTML a part left unfinished (a tag, a
   * comment, a <textarea>'s text, an element still open): the whole
   * document's parser reads it on into the next part's markup, so it goes
   * there.
   */
  private carried = "";
  /** Source characters of the last part. */
  private size = PART_CHARS;

  constructor(
    text: string,
    private readonly dir: string | null,
    segmentChars = SEGMENT_CHARS,
  ) {
    this.reader = new SegmentReader(text, segmentChars);
    // A definition anywhere serves links in every part, so the pieces that
    // may hold one are read first.
    if (text.length > segmentChars && text.includes(DEFINITION_END)) {
      this.readAll();
      for (const segment of this.segments) if (segment.includes(DEFINITION_END)) this.lex(segment);
    }
  }

  /** How many parts the document makes (cuts the whole source). */
  get count(): number {
    this.readAll();
    let parts = 0;
    for (let i = 0, size = 0; i < this.segments.length; i++) {
      size += this.segments[i]!.length;
      if (size >= PART_CHARS || i === this.segments.length - 1) {
        parts++;
        size = 0;
      }
    }
    return Math.max(1, parts);
  }

  get done(): boolean {
    return this.index > 0 && !this.peek();
  }

  /** About one 1.6em line of body text per 80 source characters of the last part. */
  estimate(): string {
    return `${Math.round(this.size * 0.02)}em`;
  }

  /** The next part's sanitised markup, of about `units` times 1,000 source characters. */
  next(units = 1): string {
    const tokens: Token[] = [];
    const most = PART_CHARS * units;
    let size = 0;
    this.index++;
    slug = this.slug;
    folder = this.dir;
    try {
      while (size < most && this.peek()) {
        const segment = this.segments[this.at++]!;
        size += segment.length;
        tokens.push(...this.lex(segment));
      }
      this.size = size;
      // Each block on its own, to know where each one's markup begins.
      let html = this.carried;
      const starts = [0];
      for (const token of tokens) {
        starts.push(html.length);
        html += marked.parser([token]);
      }
      let whole = html.length;
      if (this.peek() && html.length < CARRIED_CHARS) {
        // from the start of the block left unfinished, with what it opened
        const unfinished = unfinishedFrom(html);
        if (unfinished < html.length) whole = starts.findLast((start) => start <= unfinished)!;
      }
      this.carried = html.slice(whole);
      return sanitizer.sanitize(html.slice(0, whole));
    } catch (error) {
      // The reader and the writer recurse once per level of quotes and lists.
      if (error instanceof RangeError) throw new Error(TOO_DEEP);
      throw error;
    } finally {
      folder = null;
    }
  }

  /** Whether a piece is left to render, cutting the next one if needed. */
  private peek(): boolean {
    if (this.at < this.segments.length) return true;
    const piece = this.reader.next();
    if (piece === null) return false;
    this.segments.push(piece);
    return true;
  }

  private readAll(): void {
    for (let piece = this.reader.next(); piece !== null; piece = this.reader.next()) this.segments.push(piece);
  }

  /** Reads one piece; its link definitions join the document's, the first of a name winning. */
  private lex(segment: string): Token[] {
    checkNesting(segment);
    const lexer = new marked.Lexer(marked.defaults);
    Object.assign(lexer.tokens.links, this.links);
    const tokens = lexer.lex(segment);
    for (const [name, link] of Object.entries(lexer.tokens.links)) this.links[name] ??= link;
    return tokens;
  }
}
