// Moving through a deck: fitting, the current slide and the keys.

/** Scale of a slide of W × H pixels in a view of w × h pixels. */
export function fitScale(w: number, h: number, slideW: number, slideH: number, zoom: number): number {
  const fit = w > 0 ? Math.min((w - 32) / slideW, (h - 40) / slideH) : 0;
  return Math.max(0.05, fit) * zoom;
}

/** Index of the frame whose centre is nearest to `centre` (first of equals); -1 without frames. */
export function nearestFrame(centres: readonly number[], centre: number): number {
  let best = -1;
  let distance = Infinity;
  centres.forEach((c, i) => {
    const d = Math.abs(c - centre);
    if (d < distance) {
      distance = d;
      best = i;
    }
  });
  return best;
}

/** Slide index clamped into the deck; null for a deck without slides. */
export function clampSlide(i: number, count: number): number | null {
  if (count <= 0) return null;
  return Math.min(Math.max(i, 0), count - 1);
}

export interface KeyPress {
  key: string;
  shiftKey: boolean;
  metaKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
}

/** The slide a key asks for, or null when the key is not ours. */
export function keyTarget(event: KeyPress, current: number, count: number): number | null {
  if (event.metaKey || event.ctrlKey || event.altKey) return null;
  switch (event.key) {
    case "ArrowRight":
    case "ArrowDown":
    case "PageDown":
      return current + 1;
    case "ArrowLeft":
    case "ArrowUp":
    case "PageUp":
      return current - 1;
    case " ":
    case "Spacebar":
      return event.shiftKey ? current - 1 : current + 1;
    case "Home":
      return 0;
    case "End":
      return count - 1;
    default:
      return null;
  }
}

/** "<n> of <count>", or empty without a deck. */
export function counterText(current: number, count: number | null): string {
  if (count === null) return "";
  return `${Math.min(current, count - 1) + 1} of ${count}`;
}
