// Arithmetic of the picture's shown size: fit or actual size, the drag rule
// and the point that stays centred when the size changes.

export type SizeMode = "fit" | "actual";

export interface PictureSize {
  w: number;
  h: number;
  /** False when the web view gave no natural size (an SVG without one). */
  known: boolean;
}

export interface Area {
  width: number;
  height: number;
}

/** Margin around the picture on each side, in CSS pixels. */
export const MARGIN = 16;

/** From the natural size that the web view reports. */
export function pictureSize(naturalWidth: number, naturalHeight: number): PictureSize {
  if (naturalWidth > 0 && naturalHeight > 0) {
    return { w: naturalWidth, h: naturalHeight, known: true };
  }
  return { w: 300, h: 150, known: false };
}

/** Fit shrinks a large picture into the area but never enlarges a small one. */
export function pictureScale(mode: SizeMode, zoom: number, size: PictureSize, area: Area): number {
  if (mode !== "fit" || !size.known || area.width <= 0) return zoom;
  const room = 2 * MARGIN;
  const fit = Math.min(1, (area.width - room) / size.w, (area.height - room) / size.h);
  return zoom * Math.max(0.01, fit);
}

export interface Shown {
  width: number;
  height: number;
  draggable: boolean;
}

export function shownPicture(size: PictureSize, scale: number, area: Area): Shown {
  const width = Math.round(size.w * scale);
  const height = Math.round(size.h * scale);
  const room = 2 * MARGIN;
  return {
    width,
    height,
    draggable: width + room > area.width + 1 || height + room > area.height + 1,
  };
}

/** Vector pictures stay smooth; bitmaps show their pixels from 3x on. */
export function isPixelated(scale: number, ext: string): boolean {
  return scale >= 3 && ext !== "svg";
}

/** The statistics line: the size when known, else nothing. */
export function sizeEntries(size: PictureSize | null): string[] {
  return size?.known ? [`${size.w} \u00d7 ${size.h} pixels`] : [];
}

export interface ScrollBox {
  scrollLeft: number;
  scrollTop: number;
  scrollWidth: number;
  scrollHeight: number;
  clientWidth: number;
  clientHeight: number;
}

export interface Focus {
  x: number;
  y: number;
}

/** Where the area's centre lies within the scrollable content (0..1 each way). */
export function centreOf(box: ScrollBox): Focus {
  const part = (offset: number, client: number, total: number) =>
    total > 0 ? (offset + client / 2) / total : 0.5;
  return {
    x: part(box.scrollLeft, box.clientWidth, box.scrollWidth),
    y: part(box.scrollTop, box.clientHeight, box.scrollHeight),
  };
}

/** The scroll offsets that put `focus` back at the area's centre. */
export function scrollFor(focus: Focus, box: Omit<ScrollBox, "scrollLeft" | "scrollTop">) {
  return {
    left: focus.x * box.scrollWidth - box.clientWidth / 2,
    top: focus.y * box.scrollHeight - box.clientHeight / 2,
  };
}

/** Formats the web view may lack a decoder for. */
const MAYBE_UNSUPPORTED = new Set(["heic", "heif", "tif", "tiff", "avif", "jxl"]);

export const UNSUPPORTED_MESSAGE = "This picture format can't be shown on this system yet.";
export const DAMAGED_MESSAGE = "This picture could not be opened. The file may be damaged.";

/** The message for a picture the web view failed to decode. */
export function decodeFailure(ext: string): string {
  return MAYBE_UNSUPPORTED.has(ext) ? UNSUPPORTED_MESSAGE : DAMAGED_MESSAGE;
}

/**
 * Whether an SVG's root element gives its own width and height. Some web
 * views report a default 300 x 150 for a picture without them, which must
 * not be shown as its size.
 */
export function svgHasOwnSize(text: string): boolean {
  const root = /<svg\b[^>]*>/i.exec(text)?.[0];
  if (!root) return false;
  const given = (name: string) => {
    const value = new RegExp(`\\s${name}\\s*=\\s*["']([^"']*)["']`, "i").exec(root)?.[1]?.trim();
    return !!value && !value.endsWith("%");
  };
  return given("width") && given("height");
}
