export interface TextCounts {
  words: number;
  lines: number;
}

// A word is a run of letters and digits; a single apostrophe, full stop or
// hyphen between two of them keeps the run going (don't, 3.14, well-known).
const WORD = /[\p{L}\p{N}]+(?:['’.-][\p{L}\p{N}]+)*/gu;

export function countWords(text: string): number {
  let n = 0;
  WORD.lastIndex = 0;
  while (WORD.exec(text)) n++;
  return n;
}

export function countLines(text: string): number {
  if (text === "") return 0;
  let feeds = 0;
  for (let i = text.indexOf("\n"); i !== -1; i = text.indexOf("\n", i + 1)) {
    feeds++;
  }
  return feeds + 1 - (text.endsWith("\n") ? 1 : 0);
}

export function countText(text: string): TextCounts {
  return { words: countWords(text), lines: countLines(text) };
}
