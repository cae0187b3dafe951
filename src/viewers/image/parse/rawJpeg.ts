// Finds the JPEG pictures that camera raw files carry (thumbnails and
// full-size previews) by walking their marker structure. The walk is bounded
// by a step budget proportional to the file size, so a hostile file whose
// candidates all chain through the same bytes cannot stall the window.

export interface JpegSpan {
  start: number;
  end: number;
}

const INVALID = -1;

/** Steps allowed per byte of input, plus a fixed allowance for small files. */
const STEPS_PER_BYTE = 4;
const STEPS_BASE = 1 << 20;

interface Budget {
  left: number;
}

/**
 * Walks the JPEG that starts at `start` (its FF D8 marker) and answers the
 * offset just past its end-of-picture marker, or -1 when it is not a complete
 * baseline, extended or progressive JPEG.
 */
export function measureJpeg(
  bytes: Uint8Array,
  start: number,
  budget: Budget = { left: Number.POSITIVE_INFINITY },
): number {
  const n = bytes.length;
  let p = start + 2;
  let frame = false;
  while (p + 2 <= n) {
    if (--budget.left < 0) return INVALID;
    if (bytes[p] !== 0xff) return INVALID;
    const m = bytes[p + 1]!;
    if (m === 0xff) {
      p += 1;
      continue;
    }
    if (m === 0xd9) return frame ? p + 2 : INVALID;
    if (p + 4 > n) return INVALID;
    const length = (bytes[p + 2]! << 8) | bytes[p + 3]!;
    if (length < 2) return INVALID;
    if (m === 0xc0 || m === 0xc1 || m === 0xc2) frame = true;
    // Lossless frames hold sensor data, which the web view cannot show.
    if (m === 0xc3) return INVALID;
    p += 2 + length;
    if (m === 0xda) {
      while (p + 1 < n) {
        if (--budget.left < 0) return INVALID;
        if (bytes[p] === 0xff) {
          const next = bytes[p + 1]!;
          if (next !== 0x00 && (next < 0xd0 || next > 0xd7)) break;
        }
        p += 1;
      }
    }
  }
  return INVALID;
}

/**
 * The largest complete JPEG inside `bytes`, or null. Accepted pictures are
 * skipped whole: the scan never looks for pictures inside a picture.
 */
export function findLargestJpeg(bytes: Uint8Array): JpegSpan | null {
  const n = bytes.length;
  const budget: Budget = { left: STEPS_BASE + STEPS_PER_BYTE * n };
  let best: JpegSpan | null = null;
  let e = 0;
  while (e + 4 < n) {
    if (bytes[e] !== 0xff || bytes[e + 1] !== 0xd8 || bytes[e + 2] !== 0xff) {
      e += 1;
      continue;
    }
    const end = measureJpeg(bytes, e, budget);
    if (budget.left < 0) break;
    if (end === INVALID) {
      e += 1;
      continue;
    }
    if (!best || end - e > best.end - best.start) best = { start: e, end };
    e = end;
  }
  return best;
}
