// Quick tests that spare the Markdown reader rules that cannot match.
//
// Several of the reader's patterns run in this web view's slow regular-
// expression engine, which tries an anchored pattern at every position of
// the text left to read; the reader tries them at almost every block and
// every inline token. Each test below is a necessary condition of its rule:
// where it fails the rule cannot match and is skipped; where it holds the
// reader's own rule decides.

import type { TokenizerObject } from "marked";

const UNDERLINE = /^ {0,3}(?:=+|-+)[ \t]*$/;
const BLANK = /^[ \t]*$/;

/**
 * False when `src` cannot begin with a setext heading: no line after the
 * first, before the first blank line, is a run of "=" or "-" (a heading's
 * text never runs across a blank line).
 */
export function mayOpenSetextHeading(src: string): boolean {
  for (let at = src.indexOf("\n"); at !== -1; ) {
    const end = src.indexOf("\n", at + 1);
    const line = src.slice(at + 1, end === -1 ? src.length : end);
    if (UNDERLINE.test(line)) return true;
    if (BLANK.test(line)) return false;
    at = end;
  }
  return false;
}

/** How each rule's matches must begin. */
export const RULE_STARTS = {
  hr: /^ {0,3}[-_*]/,
  blockquote: /^ {0,3}>/,
  list: /^ {0,3}(?:[*+-]|\d{1,9}[.)])/,
  html: /^ {0,3}</,
  link: /^!?\[/,
  reflink: /^!?\[/,
  emStrong: /^[*_]/,
};

// undefined: the rule does not match here; false: the reader's own rule decides.
const unless = (test: (src: string) => boolean) => (src: string) => (test(src) ? false : undefined);

/** Tokenizer overrides for `marked.use`. */
export const quickRules: TokenizerObject = {
  lheading: unless(mayOpenSetextHeading),
  hr: unless((src) => RULE_STARTS.hr.test(src)),
  blockquote: unless((src) => RULE_STARTS.blockquote.test(src)),
  list: unless((src) => RULE_STARTS.list.test(src)),
  html: unless((src) => RULE_STARTS.html.test(src)),
  link: unless((src) => RULE_STARTS.link.test(src)),
  reflink: unless((src) => RULE_STARTS.reflink.test(src)),
  emStrong: unless((src) => RULE_STARTS.emStrong.test(src)),
};
