// One table of text cells, packed row by row: all cell texts joined in one
// string, and three typed arrays that a worker can hand over without copying.

/** How a cell is aligned: text left, numbers and dates right, the rest centred. */
export const CellKind = { Text: 0, Number: 1, Centred: 2 } as const;
export type CellKind = (typeof CellKind)[keyof typeof CellKind];

export interface SheetRecord {
  name: string;
  /** Up to and including the last row with a non-empty cell. */
  rows: number;
  /** The most cells in any row, trailing empty cells dropped. */
  cols: number;
  /** Row 0 is a header row; never true when rows is 0. */
  header: boolean;
  /** Every cell's text, row by row, without separators. */
  text: string;
  /** rows + 1 entries: the index of each row's first cell; the last is the cell count. */
  rowStart: Uint32Array;
  /** The end of each cell's text in `text`, in UTF-16 code units. */
  cellEnd: Uint32Array;
  kind: Uint8Array;
}

/** Texts are joined in pieces of this many cells, so no huge list of strings lives long. */
const JOIN_EVERY = 65536;

class GrowU32 {
  data = new Uint32Array(1024);
  length = 0;
  push(value: number): void {
    if (this.length === this.data.length) {
      const next = new Uint32Array(this.data.length * 2);
      next.set(this.data);
      this.data = next;
    }
    this.data[this.length++] = value;
  }
}

/** Collects cells row by row and packs them into a `SheetRecord`. */
export class SheetBuilder {
  private pieces: string[] = [];
  /** Texts of the cells after the joined pieces. */
  private recent: string[] = [];
  /** Cells already joined into `pieces`. */
  private joined = 0;
  private ends = new GrowU32();
  private kinds = new Uint8Array(1024);
  private starts = new GrowU32();
  private length = 0;
  private cols = 0;
  private lastFilled = 0;
  private rowsEnded = 0;

  constructor() {
    this.starts.push(0);
  }

  cell(text: string, kind: number = CellKind.Text): void {
    const index = this.ends.length;
    this.recent.push(text);
    this.length += text.length;
    this.ends.push(this.length);
    if (index === this.kinds.length) {
      const next = new Uint8Array(this.kinds.length * 2);
      next.set(this.kinds);
      this.kinds = next;
    }
    this.kinds[index] = kind;
  }

  endRow(): void {
    const s = this.starts.data[this.starts.length - 1]!;
    let t = this.ends.length;
    const ends = this.ends.data;
    while (t > s && ends[t - 1] === (t > 1 ? ends[t - 2] : 0)) t--;
    this.cut(t);
    this.starts.push(t);
    this.rowsEnded++;
    if (t > s) {
      this.cols = Math.max(this.cols, t - s);
      this.lastFilled = this.rowsEnded;
    }
    if (this.recent.length >= JOIN_EVERY) {
      this.pieces.push(this.recent.join(""));
      this.joined += this.recent.length;
      this.recent = [];
    }
  }

  /** Drops the cells from index t on; only empty cells of the open row are ever dropped. */
  private cut(t: number): void {
    const drop = this.ends.length - t;
    if (drop === 0) return;
    this.ends.length = t;
    this.recent.length -= drop;
    this.length = t > 0 ? this.ends.data[t - 1]! : 0;
  }

  done(name: string, wantHeader: boolean): SheetRecord {
    const n = this.lastFilled;
    const k = this.starts.data[n]!;
    const kept = k - this.joined;
    // Rows after the last filled one hold no cells, so k only cuts unjoined cells.
    const tail = this.recent.slice(0, Math.max(0, kept)).join("");
    const text = this.pieces.length === 0 ? tail : this.pieces.join("") + tail;
    this.pieces = [];
    this.recent = [];
    return {
      name,
      rows: n,
      cols: this.cols,
      header: wantHeader && n > 0,
      text,
      rowStart: this.starts.data.slice(0, n + 1),
      cellEnd: this.ends.data.slice(0, k),
      kind: this.kinds.slice(0, k),
    };
  }
}

/** Number of cells stored for row r. */
export function rowCells(sheet: SheetRecord, r: number): number {
  return r < sheet.rows ? sheet.rowStart[r + 1]! - sheet.rowStart[r]! : 0;
}

/** The text of the cell at row r, column c ("" past the row's cells). */
export function cellText(sheet: SheetRecord, r: number, c: number): string {
  if (c >= rowCells(sheet, r)) return "";
  const i = sheet.rowStart[r]! + c;
  return sheet.text.slice(i > 0 ? sheet.cellEnd[i - 1]! : 0, sheet.cellEnd[i]!);
}

/** The kind of the cell at row r, column c (text past the row's cells). */
export function cellKind(sheet: SheetRecord, r: number, c: number): number {
  if (c >= rowCells(sheet, r)) return CellKind.Text;
  return sheet.kind[sheet.rowStart[r]! + c]!;
}

/** The buffers a worker transfers with the record. */
export function recordBuffers(sheets: readonly SheetRecord[]): ArrayBuffer[] {
  return sheets.flatMap((s) => [s.rowStart.buffer, s.cellEnd.buffer, s.kind.buffer] as ArrayBuffer[]);
}
