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
  return new ChunkCutter(text, size, maxChars).cutTo(Infinity);
}

/**
 * The pieces of splitChunks, cut only as far as asked, so the first blocks
 * of a long text show before the rest of it is scanned.
 */
export class ChunkCutter {
  readonly pieces: string[] = [];
  private start = 0;
  private finished = false;

  constructor(
    private readonly text: string,
    private readonly size = CHUNK_LINES,
    private readonly maxChars = Infinity,
  ) {}

  /** True once the last piece is cut. */
  get done(): boolean {
    return this.finished;
  }

  /** Cuts until `count` pieces are known or the text ends; gives every piece cut so far. */
  cutTo(count: number): string[] {
    const { text, size, maxChars, pieces } = this;
    const last = text.length - 1;
    let lines = 0;
    let from = this.start;
    while (!this.finished && pieces.length < count) {
      const at = text.indexOf("\n", from);
      if (at === -1 || at >= last) {
        pieces.push(text.slice(this.start));
        this.finished = true;
        break;
      }
      from = at + 1;
      if (++lines >= size || from - this.start >= maxChars) {
        pieces.push(text.slice(this.start, from));
        this.start = from;
        lines = 0;
      }
    }
    return pieces;
  }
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
