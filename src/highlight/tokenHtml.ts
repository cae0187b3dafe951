// Turning coloured tokens into markup. No DOM, no colouring library.

/** The parts of a coloured token that the markup uses. */
export interface Token {
  content: string;
  color?: string;
  /** Bits: 1 italic, 2 bold, 4 underline, 8 strike-through; negative = none. */
  fontStyle?: number;
}

const HTML_CHARS = /[&<>]/g;
const HTML_ESCAPES: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;" };

/** Escapes text for element content. */
export function escapeText(text: string): string {
  return text.replace(HTML_CHARS, (c) => HTML_ESCAPES[c] ?? c);
}

const COLOUR = /^#[0-9a-f]{3,8}$/i;

/** The inline style of a token, "" when it has none. */
export function tokenStyle(token: Token): string {
  let style = "";
  if (token.color && COLOUR.test(token.color)) style += `color:${token.color};`;
  const bits = token.fontStyle && token.fontStyle > 0 ? token.fontStyle : 0;
  if (bits & 1) style += "font-style:italic;";
  if (bits & 2) style += "font-weight:600;";
  if (bits & 12) {
    style += `text-decoration:${bits & 4 ? "underline" : ""}${bits & 8 ? " line-through" : ""};`;
  }
  return style;
}

export function tokenHtml(token: Token): string {
  const text = escapeText(token.content);
  const style = tokenStyle(token);
  return style ? `<span style="${style}">${text}</span>` : text;
}

/**
 * Markup of a line's tokens. With `base`, the colour the line is drawn in,
 * a token of that colour and no font style is its text alone: most tokens
 * of a file are, and each element costs the web view memory.
 */
export function tokensHtml(tokens: readonly Token[], base?: string): string {
  const plain = base?.toLowerCase();
  let html = "";
  for (const token of tokens) {
    const bare = plain !== undefined && token.color?.toLowerCase() === plain && !(token.fontStyle! > 0);
    html += bare ? escapeText(token.content) : tokenHtml(token);
  }
  return html;
}

const LINE_START = '<div class="code-line"';

/**
 * One numbered line of a code view; `n` is 1-based. An `uncoloured` line in
 * a coloured block keeps the view's own text colour. An empty line holds a
 * line break, so that copying keeps it.
 */
export function lineHtml(n: number, inner: string, uncoloured = false): string {
  const start = uncoloured ? '<div class="code-line uncoloured"' : LINE_START;
  return `${start} data-n="${n}"><span class="code-src">${inner || "<br>"}</span></div>`;
}

/** The numbers of `count` lines from line `first` (1-based), one per line. */
export function lineNumbers(first: number, count: number): string {
  const numbers: number[] = [];
  for (let n = first; n < first + count; n++) numbers.push(n);
  return numbers.join("\n");
}

/**
 * The uncoloured markup of lines, shown before colouring ends; `first` is
 * the 0-based number of the first line in the file.
 */
export function plainLinesHtml(lines: readonly string[], first = 0): string {
  let html = "";
  for (let i = 0; i < lines.length; i++) {
    html += lineHtml(first + i + 1, escapeText(lines[i] ?? ""));
  }
  return html;
}
