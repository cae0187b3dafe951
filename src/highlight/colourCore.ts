// Colouring whole files in batches, and single code blocks, on the thread
// that calls (the colouring worker, or the window where there is none).

import type { GrammarState } from "shiki/core";

import { loadFor, THEME_NAMES, type Scheme } from "./engine";
import { nextTask } from "../viewers/services/nextTask";
import { lineHtml, tokensHtml } from "./tokenHtml";

export const BATCH_LINES = 500;
/** Lines this long (UTF-16 code units) or longer are left uncoloured. */
export const MAX_LINE_LENGTH = 5000;
/** Texts longer than this are not coloured by the code viewer. */
export const MAX_COLOUR_LENGTH = 1_048_576;

/**
 * Numbered markup of the lines [start, end) of a file, coloured; tokens of
 * the theme's text colour `fg` are bare text, for the block to draw in it.
 */
export type BatchSink = (start: number, end: number, html: string, fg: string) => void;

/**
 * Colours lines in batches of 500, carrying the grammar state across batches
 * and yielding to the event loop between them; hands each batch's numbered
 * line markup to `onBatch`. Answers true when every line was coloured, false
 * when the language has no grammar or the work was cancelled.
 */
export async function colourLineBatches(
  lines: readonly string[],
  language: string,
  scheme: Scheme,
  cancelled: () => boolean,
  onBatch: BatchSink,
): Promise<boolean> {
  const highlighter = await loadFor(language, scheme);
  if (!highlighter || cancelled()) return false;
  const theme = THEME_NAMES[scheme];
  const fg = highlighter.getTheme(theme).fg;
  let state: GrammarState | undefined;
  for (let start = 0; start < lines.length; start += BATCH_LINES) {
    const batch = lines.slice(start, start + BATCH_LINES);
    const result = highlighter.codeToTokens(batch.join("\n"), {
      lang: language,
      theme,
      grammarState: state,
      tokenizeMaxLineLength: MAX_LINE_LENGTH,
    });
    state = result.grammarState;
    let html = "";
    batch.forEach((line, i) => {
      html += lineHtml(start + i + 1, tokensHtml(result.tokens[i] ?? [], fg), line.length >= MAX_LINE_LENGTH);
    });
    onBatch(start, start + batch.length, html, fg);
    if (start + BATCH_LINES < lines.length) {
      // a new task, so a cancel can arrive between batches
      await nextTask();
      if (cancelled()) return false;
    }
  }
  return true;
}

/** Colours one code block; lines joined by line feeds, or null. */
export async function colourBlockHere(
  text: string,
  language: string,
  scheme: Scheme,
): Promise<string | null> {
  const highlighter = await loadFor(language, scheme);
  if (!highlighter) return null;
  const { tokens } = highlighter.codeToTokens(text.replace(/\n$/, ""), {
    lang: language,
    theme: THEME_NAMES[scheme],
    tokenizeMaxLineLength: MAX_LINE_LENGTH,
  });
  return tokens.map((line) => tokensHtml(line)).join("\n");
}
