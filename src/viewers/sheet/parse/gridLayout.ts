// Sizes and visible ranges of the sheet grid; everything here is pure.
import { MIN_COL, type Measure } from "./columnMeasure";
import type { SheetRecord } from "./sheetBuilder";

export { ColumnMeasurer, MAX_COL, MIN_COL, type Measure, columnWidths, measuredText } from "./columnMeasure";

export const FONT_PX = 13;
export const ROW_PX = 22;
export const ROW_MARGIN = 8;
const SIDE_MARGIN = 200;

/** Column index (from 0) to its letters: 0 → A, 26 → AA, 702 → AAA. */
export function columnLetters(index: number): string {
  let n = index + 1;
  let out = "";
  while (n > 0) {
    const digit = (n - 1) % 26;
    out = String.fromCharCode(65 + digit) + out;
    n = Math.floor((n - 1) / 26);
  }
  return out;
}

export const rowHeight = (zoom: number): number => Math.round(ROW_PX * zoom);

export function rowNumberWidth(rows: number, zoom: number): number {
  const digits = String(rows).length;
  return Math.round((Math.max(digits, 2) * 7.5 + 20) * zoom);
}

/**
 * A measure over a canvas 2D context, or 7 pixels a character without one.
 * A canvas draws proportional figures; `digitExtra` is what each tabular
 * figure of the grid takes beyond that.
 */
export function canvasMeasure(
  context: CanvasRenderingContext2D | null,
  family: string,
  digitExtra = 0,
): Measure {
  if (!context) return (text) => text.length * 7;
  let weight = 0;
  return (text, w) => {
    if (w !== weight) {
      weight = w;
      context.font = `${w} ${FONT_PX}px ${family}`;
    }
    let width = context.measureText(text).width;
    if (digitExtra > 0) for (let i = 0; i < text.length; i++) if (text.charCodeAt(i) === 48) width += digitExtra;
    return width;
  };
}

/** Column offsets at a zoom, with filler columns until the width is filled. */
export function columnOffsets(widths: readonly number[], zoom: number, fillWidth: number): number[] {
  const offsets = [0];
  let at = 0;
  for (const w of widths) {
    at += Math.round(w * zoom);
    offsets.push(at);
  }
  const filler = Math.round(MIN_COL * zoom);
  while (at < fillWidth) {
    at += filler;
    offsets.push(at);
  }
  return offsets;
}

export interface GridLayout {
  rowHeight: number;
  rowNumberWidth: number;
  /** Columns + 1 offsets; the last is the total width of the columns. */
  offsets: number[];
  headHeight: number;
  bodyRows: number;
  width: number;
  height: number;
}

/** Sizes for a visible area of width W and height H. */
export function gridLayout(
  sheet: Pick<SheetRecord, "rows" | "header">,
  widths: readonly number[],
  zoom: number,
  W: number,
  H: number,
): GridLayout {
  const h = rowHeight(zoom);
  const numberWidth = rowNumberWidth(sheet.rows, zoom);
  const offsets = columnOffsets(widths, zoom, W - numberWidth);
  const headHeight = sheet.header ? 2 * h : h;
  const tableRows = sheet.header ? sheet.rows - 1 : sheet.rows;
  const bodyRows = Math.max(tableRows, Math.ceil(Math.max(0, H - headHeight) / h));
  return {
    rowHeight: h,
    rowNumberWidth: numberWidth,
    offsets,
    headHeight,
    bodyRows,
    width: numberWidth + offsets[offsets.length - 1]!,
    height: headHeight + bodyRows * h,
  };
}

export interface Range {
  from: number;
  to: number;
}

/**
 * Body rows drawn (drawn indexes, end excluded) for a scroll top and height,
 * with `margin` extra rows above and below.
 */
export function rowRange(layout: GridLayout, top: number, H: number, margin = ROW_MARGIN): Range {
  const h = layout.rowHeight;
  return {
    from: Math.max(0, Math.floor(top / h) - margin),
    to: Math.min(layout.bodyRows, Math.ceil((top + H) / h) + margin),
  };
}

/** First index whose offset is greater than x (offsets ascend). */
export function firstAbove(offsets: readonly number[], x: number): number {
  let lo = 0;
  let hi = offsets.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (offsets[mid]! > x) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

/** Columns drawn (end excluded) for a scroll left and width, with `margin` extra pixels each side. */
export function columnRange(layout: GridLayout, left: number, W: number, margin = SIDE_MARGIN): Range {
  const { offsets } = layout;
  const count = offsets.length - 1;
  const from = Math.max(0, firstAbove(offsets, left - margin) - 1);
  const to = Math.min(count, firstAbove(offsets, left + W - layout.rowNumberWidth + margin));
  return { from, to: Math.max(from, to) };
}

/** Rows are keyed modulo k: 64 doubled until it covers the rows drawn. */
export function rowKeyModulus(drawn: number): number {
  let k = 64;
  while (k < drawn) k *= 2;
  return k;
}
