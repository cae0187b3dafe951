// Which archive entries are pages, their order, and the one or two pages
// shown for a stored page in single or two-page mode.

const PICTURE_TYPES: Record<string, string> = {
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  png: "image/png",
  gif: "image/gif",
  webp: "image/webp",
  avif: "image/avif",
  bmp: "image/bmp",
};

/** The picture type of a path by its extension, or null. */
export function pictureType(path: string): string | null {
  const dot = path.lastIndexOf(".");
  if (dot < 0 || dot < path.lastIndexOf("/")) return null;
  return PICTURE_TYPES[path.slice(dot + 1).toLowerCase()] ?? null;
}

export function isPage(path: string): boolean {
  const name = path.slice(path.lastIndexOf("/") + 1);
  return pictureType(path) !== null && !name.startsWith(".") && !path.startsWith("__MACOSX/");
}

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

/** The page paths among `paths`, in natural, case-insensitive order. */
export function pageOrder(paths: Iterable<string>): string[] {
  return [...paths].filter(isPage).sort(collator.compare);
}

export interface Shown {
  /** The first shown page. */
  first: number;
  /** The shown pages: one, or two in a spread. */
  pages: number[];
  atStart: boolean;
  atEnd: boolean;
  next: number;
  previous: number;
}

/**
 * The pages shown for the stored page. In two-page mode the cover stands
 * alone and spreads are (1, 2), (3, 4) and so on.
 */
export function shownPages(stored: number, count: number, spread: boolean): Shown {
  const last = Math.max(0, count - 1);
  let p = Math.max(0, stored);
  if (spread && p > 0 && p % 2 === 0) p -= 1;
  p = Math.min(p, last);
  const pages = spread && p > 0 && p < last ? [p, p + 1] : [p];
  return {
    first: p,
    pages,
    atStart: p === 0,
    atEnd: pages[pages.length - 1] === last,
    next: spread ? (p === 0 ? 1 : p + 2) : p + 1,
    previous: spread ? (p <= 1 ? 0 : p - 2) : p - 1,
  };
}

/** "1 of 32", or "4–5 of 32" for a spread. */
export function pageCountText(shown: Shown, count: number): string {
  const [a, b] = shown.pages;
  return b === undefined ? `${a! + 1} of ${count}` : `${a! + 1}\u2013${b + 1} of ${count}`;
}
