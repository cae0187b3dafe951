// Splitting long texts into blocks of whole lines, so the web view lays out
// only the blocks in sight.

/** Lines per block of a long text. */
export const CHUNK_LINES = 500;

/**
 * The text cut after every `size`-th line feed, and after the first line
 * feed that brings a piece to `maxChars` characters or more. Each piece keeps
 * its line feeds; the pieces joined give the text back. An empty text gives
 * one empty piece.
 */
export function splitChunks(text: string, size = CHUNK_LINES, maxChars = Infinity): string[] {
  const pieces: string[] = [];
  let start = 0;
  let lines = 0;
  const last = text.length - 1;
  for (let at = text.indexOf("\n"); at !== -1 && at < last; at = text.indexOf("\n", at + 1)) {
    if (++lines < size && at + 1 - start < maxChars) continue;
    pieces.push(text.slice(start, at + 1));
    start = at + 1;
    lines = 0;
  }
  pieces.push(text.slice(start));
  return pieces;
}

/** Lines in a piece: its line feeds, plus one for a last line without one. */
export function pieceLines(piece: string): number {
  let n = 0;
  for (let i = piece.indexOf("\n"); i !== -1; i = piece.indexOf("\n", i + 1)) n++;
  return piece.endsWith("\n") || piece === "" ? Math.max(n, 1) : n + 1;
}

/** [start, end) line indexes of each block of `count` lines. */
export function chunkRanges(count: number, size = CHUNK_LINES): Array<[number, number]> {
  const ranges: Array<[number, number]> = [];
  for (let start = 0; start < count; start += size) ranges.push([start, Math.min(count, start + size)]);
  return ranges;
}
