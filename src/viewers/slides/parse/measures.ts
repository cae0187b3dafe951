// Lengths, turns and crops of presentation items.

const POINTS_PER_UNIT: Record<string, number> = {
  cm: 28.3465,
  mm: 2.83465,
  in: 72,
  pt: 1,
  pc: 12,
  px: 0.75,
};

/** An OpenDocument length in points; absent or empty is 0. */
export function lengthPt(value: string | null | undefined): number {
  if (!value) return 0;
  const n = parseFloat(value);
  if (!Number.isFinite(n)) return 0;
  const unit = value.replace(/[\d.\-\s]/g, "");
  return n * (POINTS_PER_UNIT[unit] ?? 1);
}

const ROTATE = /rotate\s*\(\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?)/i;

/** Degrees (clockwise) of the rotation of a draw:transform, or 0. */
export function transformDegrees(transform: string | null | undefined): number {
  const match = transform ? ROTATE.exec(transform) : null;
  if (!match) return 0;
  const radians = Number(match[1]);
  return Number.isFinite(radians) && radians !== 0 ? (-radians * 180) / Math.PI : 0;
}

export interface Crop {
  t?: number;
  b?: number;
  l?: number;
  r?: number;
}

/** Where a cropped picture goes, in percent of its box; null when it fills the box. */
export function cropPlacement(rect: Crop | undefined): { width: number; height: number; left: number; top: number } | null {
  const t = rect?.t ?? 0;
  const b = rect?.b ?? 0;
  const l = rect?.l ?? 0;
  const r = rect?.r ?? 0;
  const vw = 100 - l - r;
  const vh = 100 - t - b;
  if (!(vw > 0 && vh > 0) || (t === 0 && b === 0 && l === 0 && r === 0)) return null;
  return {
    width: (100 / vw) * 100,
    height: (100 / vh) * 100,
    left: (-l / vw) * 100,
    top: (-t / vh) * 100,
  };
}
