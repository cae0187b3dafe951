// Area picker arithmetic, in CSS pixels of the viewport.

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

export const MIN_SIDE = 8;

export function boxBetween(a: { x: number; y: number }, b: { x: number; y: number }): Box {
  return {
    x: Math.min(a.x, b.x),
    y: Math.min(a.y, b.y),
    w: Math.abs(a.x - b.x),
    h: Math.abs(a.y - b.y),
  };
}

/** The part of the still picture to copy, in its pixels; null when too small. */
export function cropOf(box: Box, scale: number): Box | null {
  if (box.w < MIN_SIDE || box.h < MIN_SIDE) return null;
  return {
    x: box.x * scale,
    y: box.y * scale,
    w: Math.round(box.w * scale),
    h: Math.round(box.h * scale),
  };
}
