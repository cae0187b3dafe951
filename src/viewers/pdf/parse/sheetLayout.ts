// Geometry of the page column: where each page sits at a given width and
// zoom, which pages a scroll position needs, and how large a canvas may be.

export interface PageSize {
  /** Width and height at scale 1, in engine units (unrounded). */
  w: number;
  h: number;
}

export interface SheetLayout {
  scale: number;
  /** Top edge of each page, in pixels from the top of the sheet. */
  tops: number[];
  /** Laid-out (rounded) height of each page. */
  heights: number[];
  height: number;
  /** Minimum width of the sheet. */
  width: number;
}

export const PADDING = 24;
export const GAP = 16;
export const WIDEST = 980;
export const MIN_FIT = 0.1;
export const CANVAS_CAP = 16_000_000;

export function layoutSheet(sizes: readonly PageSize[], innerWidth: number, zoom: number): SheetLayout {
  const widest = sizes.reduce((m, s) => Math.max(m, s.w), 0);
  const scale =
    innerWidth > 0 && widest > 0
      ? Math.max(MIN_FIT, Math.min(innerWidth - 2 * PADDING, WIDEST) / widest) * zoom
      : zoom;
  const tops: number[] = [];
  const heights: number[] = [];
  let y = PADDING;
  for (const s of sizes) {
    const h = Math.round(s.h * scale);
    tops.push(y);
    heights.push(h);
    y += h + GAP;
  }
  return {
    scale,
    tops,
    heights,
    height: y - GAP + PADDING,
    width: Math.round(widest * scale) + 2 * PADDING,
  };
}

/** The last page whose top (less half a gap) is at or above `y`; 0 when none. */
export function pageAt(tops: readonly number[], y: number): number {
  let lo = 0;
  let hi = tops.length - 1;
  let found = 0;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (tops[mid]! - GAP / 2 <= y) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

export interface Place {
  /** Index of the page at the top edge of the desk. */
  page: number;
  /** How far the top edge lies into that page, as a fraction of its height. */
  frac: number;
}

export const START_PLACE: Place = { page: 0, frac: -1 };

export interface PageWindows {
  first: number;
  last: number;
  keepFirst: number;
  keepLast: number;
}

export interface ScrollState {
  place: Place;
  current: number;
  windows: PageWindows;
}

export interface Viewport {
  scrollTop: number;
  clientHeight: number;
  scrollHeight: number;
}

/** What a scroll position means: the place, the current page, the windows. */
export function scrollState(layout: SheetLayout, view: Viewport): ScrollState {
  const { tops, heights } = layout;
  const t = view.scrollTop;
  const v = view.clientHeight;
  const n = tops.length;
  const p = pageAt(tops, t);
  const ph = heights[p] ?? 0;
  const place = { page: p, frac: ph > 0 ? (t - (tops[p] ?? 0)) / ph : 0 };
  const atEnd = t + v >= view.scrollHeight - 2;
  const current = atEnd ? Math.max(0, n - 1) : pageAt(tops, t + 0.35 * v);
  return {
    place,
    current,
    windows: {
      first: pageAt(tops, t - v),
      last: pageAt(tops, t + 2 * v),
      keepFirst: pageAt(tops, t - 3 * v),
      keepLast: pageAt(tops, t + 4 * v),
    },
  };
}

export function sameWindows(a: PageWindows, b: PageWindows): boolean {
  return a.first === b.first && a.last === b.last && a.keepFirst === b.keepFirst && a.keepLast === b.keepLast;
}

/** Scroll top that puts `place` back at the top edge of the desk. */
export function placeTop(layout: SheetLayout, place: Place): number {
  const n = layout.tops.length;
  if (n === 0) return 0;
  const p = Math.min(Math.max(0, place.page), n - 1);
  return layout.tops[p]! + place.frac * layout.heights[p]!;
}

/** Scroll top for going to page `index`; the gap above shows when `frac` is 0. */
export function pageTop(layout: SheetLayout, index: number, frac = 0): number {
  const n = layout.tops.length;
  if (n === 0) return 0;
  const i = Math.min(Math.max(0, index), n - 1);
  return layout.tops[i]! + frac * layout.heights[i]! - (frac === 0 ? GAP / 2 : 0);
}

/** Device pixels per CSS pixel for a page canvas, capped in total pixels. */
export function pixelRatio(devicePixelRatio: number | undefined, width: number, height: number): number {
  const dpr = devicePixelRatio && devicePixelRatio > 0 ? devicePixelRatio : 1;
  const area = width * height;
  return area > 0 ? Math.min(dpr, Math.sqrt(CANVAS_CAP / area)) : dpr;
}
