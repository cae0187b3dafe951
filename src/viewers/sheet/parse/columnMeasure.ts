// Column widths measured a column at a time, so the work can be split into
// slices and the columns in view measured first. Widths come out exactly as
// one pass over the first 200 rows gives them.
import { type SheetRecord, cellText, rowCells } from "./sheetBuilder";

export const MIN_COL = 64;
export const MAX_COL = 360;
const PAD = 16;
const MEASURED_ROWS = 200;
const MEASURED_CHARS = 80;
/** A column whose widest text reaches this is at the widest already. */
const FULL = MAX_COL - PAD;
/** Distinct texts remembered per weight before the memory starts again. */
const CACHE_LIMIT = 50_000;

/** Measures a text at a weight (400 or 600) and 13 pixels; in pixels. */
export type Measure = (text: string, weight: number) => number;

/** The text measured for a cell: up to 80 characters, up to a line break, digits as "0". */
export function measuredText(text: string): string {
  let cut = text.slice(0, MEASURED_CHARS);
  const line = cut.search(/[\r\n]/);
  if (line >= 0) cut = cut.slice(0, line);
  return cut.replace(/[0-9]/g, "0");
}

/** A column's width from its widest measured text. */
const columnWidth = (widest: number): number => Math.min(MAX_COL, Math.max(MIN_COL, Math.ceil(widest + PAD)));

export class ColumnMeasurer {
  /** Widths at zoom 1; `MIN_COL` for a column not measured yet. */
  readonly widths: number[];
  private measured: Uint8Array;
  /** The lowest column that may not be measured yet. */
  private next = 0;
  private left: number;
  /** Measured rows, those with the most cells first, and their cell counts. */
  private order: number[];
  private cells: number[];
  private cache = new Map<string, number>();
  private boldCache = new Map<string, number>();

  constructor(
    private sheet: SheetRecord,
    private measure: Measure,
  ) {
    this.widths = new Array<number>(sheet.cols).fill(MIN_COL);
    this.measured = new Uint8Array(sheet.cols);
    this.left = sheet.cols;
    const rows = Math.min(sheet.rows, MEASURED_ROWS);
    this.cells = Array.from({ length: rows }, (_, r) => Math.min(rowCells(sheet, r), sheet.cols));
    this.order = Array.from({ length: rows }, (_, r) => r).sort((a, b) => this.cells[b]! - this.cells[a]!);
  }

  /** Every column is measured. */
  get complete(): boolean {
    return this.left === 0;
  }

  /** Whether column c holds its final width. */
  isMeasured(c: number): boolean {
    return this.measured[c] === 1;
  }

  /** Measures column c unless it is measured; answers whether its width changed. */
  measureColumn(c: number): boolean {
    if (this.measured[c] !== 0) return false;
    let widest = 0;
    for (const r of this.order) {
      if (this.cells[r]! <= c) break;
      const text = cellText(this.sheet, r, c);
      if (text === "") continue;
      const w = this.width(measuredText(text), this.sheet.header && r === 0 ? 600 : 400);
      if (w > widest) {
        widest = w;
        if (widest >= FULL) break;
      }
    }
    this.measured[c] = 1;
    this.left--;
    const width = columnWidth(widest);
    if (width === this.widths[c]) return false;
    this.widths[c] = width;
    return true;
  }

  /**
   * Measures the columns of [from, to) first, then the others from the left,
   * while `more()` answers true (asked after each column). Answers whether a
   * width of [from, to) changed.
   */
  run(from: number, to: number, more: () => boolean): boolean {
    let changed = false;
    const end = Math.min(to, this.widths.length);
    for (let c = Math.max(0, from); c < end; c++) {
      if (this.measureColumn(c)) changed = true;
      if (!more()) return changed;
    }
    while (this.left > 0) {
      while (this.measured[this.next] !== 0) this.next++;
      this.measureColumn(this.next);
      if (!more()) break;
    }
    return changed;
  }

  private width(text: string, weight: number): number {
    const cache = weight === 600 ? this.boldCache : this.cache;
    let w = cache.get(text);
    if (w === undefined) {
      w = this.measure(text, weight);
      if (cache.size >= CACHE_LIMIT) cache.clear();
      cache.set(text, w);
    }
    return w;
  }
}

/** Column widths at zoom 1, from the first 200 rows, measured in one go. */
export function columnWidths(sheet: SheetRecord, measure: Measure): number[] {
  const measurer = new ColumnMeasurer(sheet, measure);
  measurer.run(0, 0, () => true);
  return measurer.widths;
}
