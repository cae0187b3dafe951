// Cutting Markdown source into pieces that read the same apart as together.

/** Source characters per piece the Markdown reader reads at once. */
export const SEGMENT_CHARS = 1_000;

// A backtick fence's info string holds no backtick ("```js```" is text).
const FENCE_OPEN = /^ {0,3}(`{3,}(?=[^`]*$)|~{3,})/;
const FENCE_CLOSE = /^ {0,3}(`{3,}|~{3,})[ \t]*$/;
const RAW_HTML = /^ {0,3}<(pre|script|style|textarea)(?:[\s>]|$)/i;
// Such a block ends at the line holding any of the four end tags.
const RAW_HTML_END = /<\/(?:pre|script|style|textarea)>/i;
const COMMENT = /^ {0,3}<!--/;
// Other HTML blocks that run on across blank lines: the marked text ends them.
const OTHER_RAW: [RegExp, string][] = [
  [/^ {0,3}<\?/, "?>"],
  [/^ {0,3}<![A-Za-z]/, ">"],
  [/^ {0,3}<!\[CDATA\[/, "]]>"],
];
/**
 * The web view's parser puts a comment (or "<?", "<!x") that begins a
 * part's markup outside the body and drops the spaces after it, so no part
 * begins with such a block while its piece is shorter than HELD_CHARS.
 */
const COMMENT_LIKE = [COMMENT, ...OTHER_RAW.map(([start]) => start)];
// An HTML element opened at a block's start and closed lines later: the web
// view nests what comes between inside it, so no cut falls there.
const OPEN_TAG = /^ {0,3}<([A-Za-z][A-Za-z0-9-]*)(?=[\s/>]|$)/;
// Elements that never close, or that the next block closes anyway.
const UNHELD_TAGS = new Set(
  ["area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"].concat(
    ["p", "li", "dt", "dd", "tr", "td", "th", "thead", "tbody", "tfoot", "option", "optgroup", "rt", "rp"],
  ),
);
/** An element left open holds cuts back for this many characters at most. */
const HELD_CHARS = 50_000;
const HEADING = /^#{1,6}(?:[ \t]|$)/;
const LIST_ITEM = /^(?:[-+*]|\d{1,9}[.)])(?:[ \t]|$)/;

/**
 * Reads Markdown source a piece at a time, each piece at least `size`
 * characters, each cut where a new top-level block must begin whatever came
 * before: at a heading line, or after a blank line at a line that is not
 * indented and starts no list item; never inside a fenced code block, a
 * raw HTML block or an HTML element opened at a block's start and not yet
 * closed, nor before a comment, instruction or declaration block. The
 * pieces joined give the text back; an empty text gives one empty piece.
 */
export class SegmentReader {
  private start = 0;
  private at = 0;
  private fence: { char: string; length: number } | null = null;
  /** The end of the raw HTML block being read: a text, or any end tag of the four. */
  private rawEnd: string | RegExp | null = null;
  /** An element left open, and how deeply it nests in itself. */
  private open: { name: string; depth: number } | null = null;
  private blank = false;
  private finished = false;

  constructor(
    private readonly text: string,
    private readonly size = SEGMENT_CHARS,
  ) {}

  /** Whether every piece was read. */
  get done(): boolean {
    return this.finished;
  }

  /** The next piece, or null after the last. */
  next(): string | null {
    if (this.finished) return null;
    const text = this.text;
    while (this.at < text.length) {
      const at = this.at;
      const lf = text.indexOf("\n", at);
      const end = lf === -1 ? text.length : lf + 1;
      const line = text.slice(at, end).replace(/\r?\n$/, "");
      const cut =
        !this.fence &&
        !this.rawEnd &&
        at - this.start >= this.size &&
        (!this.open || at - this.start >= HELD_CHARS) &&
        (at - this.start >= HELD_CHARS || !COMMENT_LIKE.some((start) => start.test(line))) &&
        opensTopBlock(line, this.blank);
      // an element held open too long no longer holds cuts back
      if (cut) this.open = null;
      this.follow(line);
      this.blank = line.trim() === "";
      this.at = end;
      if (cut) {
        const piece = text.slice(this.start, at);
        this.start = at;
        return piece;
      }
    }
    this.finished = true;
    return text.slice(this.start);
  }

  /** Notes where fenced code, raw HTML blocks and open elements begin and end. */
  private follow(line: string): void {
    const inText = this.fence !== null || (this.rawEnd !== null && !this.rawPre);
    this.followCode(line);
    if (!inText && !this.fence && !(this.rawEnd !== null && !this.rawPre)) this.followElement(line);
  }

  /** Whether the raw HTML block being read began with <pre>, whose content is markup. */
  private rawPre = false;

  private followElement(line: string): void {
    if (this.open) {
      this.open.depth += tagBalance(line, this.open.name);
      if (this.open.depth <= 0) this.open = null;
      return;
    }
    const name = OPEN_TAG.exec(line)?.[1]?.toLowerCase();
    if (!name || UNHELD_TAGS.has(name) || (RAW_HTML.test(line) && name !== "pre")) return;
    const depth = tagBalance(line, name);
    if (depth > 0) this.open = { name, depth };
  }

  private followCode(line: string): void {
    if (this.fence) {
      const close = FENCE_CLOSE.exec(line);
      const fence = this.fence;
      if (close && close[1]![0] === fence.char && close[1]!.length >= fence.length) this.fence = null;
    } else if (this.rawEnd) {
      if (endsRaw(line, this.rawEnd)) this.rawEnd = null;
    } else {
      const open = FENCE_OPEN.exec(line);
      const raw = RAW_HTML.exec(line);
      let rawEnd: string | RegExp | null;
      if (open) {
        this.fence = { char: open[1]![0]!, length: open[1]!.length };
        rawEnd = null;
      } else if (raw) rawEnd = RAW_HTML_END;
      else if (COMMENT.test(line)) rawEnd = "-->";
      else rawEnd = OTHER_RAW.find(([start]) => start.test(line))?.[1] ?? null;
      this.rawPre = raw !== null && raw[1]!.toLowerCase() === "pre";
      if (rawEnd && endsRaw(line.slice(line.indexOf("<") + 2), rawEnd)) rawEnd = null;
      this.rawEnd = rawEnd;
    }
  }
}

function endsRaw(line: string, end: string | RegExp): boolean {
  return typeof end === "string" ? line.toLowerCase().includes(end) : end.test(line);
}

/** Opening tags of `name` in the line less its closing tags. */
function tagBalance(line: string, name: string): number {
  const count = (pattern: string) => line.match(new RegExp(pattern, "gi"))?.length ?? 0;
  return count(`<${name}(?=[\\s>]|$)`) - count(`</${name}\\s*>`);
}

/** A line that begins a new top-level block whatever came before it. */
function opensTopBlock(line: string, afterBlank: boolean): boolean {
  return HEADING.test(line) || (afterBlank && /^\S/.test(line) && !LIST_ITEM.test(line));
}

/** Every piece of the text (see SegmentReader). */
export function segmentMarkdown(text: string, size = SEGMENT_CHARS): string[] {
  const reader = new SegmentReader(text, size);
  const pieces: string[] = [];
  for (let piece = reader.next(); piece !== null; piece = reader.next()) pieces.push(piece);
  return pieces;
}
