// A front-matter block: a first line "---", closed by a line "---" or "..."
// (trailing spaces or tabs allowed). Without the closing line there is none.

export interface SplitText {
  /** The block's lines without the fences, or null when there is none. */
  frontMatter: string | null;
  body: string;
}

const OPENING = /^---\r?\n/;
const CLOSING = /^(?:---|\.\.\.)[ \t]*\r?$/;

export function splitFrontMatter(text: string): SplitText {
  const open = OPENING.exec(text);
  if (!open) return { frontMatter: null, body: text };
  let start = open[0].length;
  while (start <= text.length) {
    const lf = text.indexOf("\n", start);
    const end = lf === -1 ? text.length : lf;
    if (CLOSING.test(text.slice(start, end))) {
      const inner = text.slice(open[0].length, start).replace(/\r?\n$/, "");
      return { frontMatter: inner, body: lf === -1 ? "" : text.slice(lf + 1) };
    }
    if (lf === -1) break;
    start = lf + 1;
  }
  return { frontMatter: null, body: text };
}
