// The flattened picture of a Photoshop file (PSD or PSB) as 8-bit RGBA, for
// any depth (1, 8, 16, 32 bits per channel) and the bitmap, greyscale,
// duotone, indexed, RGB and CMYK modes. Raw and RLE data.

export interface PsdPixels {
  width: number;
  height: number;
  /** Four bytes per pixel, rows top to bottom. */
  rgba: Uint8ClampedArray<ArrayBuffer>;
}

const MODE = { bitmap: 0, grey: 1, indexed: 2, rgb: 3, cmyk: 4, duotone: 8 } as const;
const TRANSPARENT_INDEX = 1047;
/** The format's own limits on a side, for PSD and PSB. */
const MAX_SIDE = [30_000, 300_000];
/** The largest picture the web view's canvas draws. */
const MAX_PIXELS = 16_384 * 16_384;

/** A failure of this reader, whose message is shown as it is. */
export class PsdError extends Error {}

class Cut extends PsdError {
  constructor() {
    super("The file is cut off.");
  }
}

/** Reads the flattened picture; null when the file has none. Throws for a file it cannot read. */
export function readPsdPixels(bytes: Uint8Array): PsdPixels | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const n = bytes.length;
  const need = (end: number) => {
    if (end > n) throw new Cut();
  };
  need(26);
  if (view.getUint32(0) !== 0x38425053) throw new PsdError("Not a Photoshop file.");
  const version = view.getUint16(4);
  if (version !== 1 && version !== 2) throw new PsdError("Unknown Photoshop version.");
  const wide = version === 2;
  const channels = view.getUint16(12);
  const height = view.getUint32(14);
  const width = view.getUint32(18);
  const depth = view.getUint16(22);
  const mode = view.getUint16(24);
  if (![1, 8, 16, 32].includes(depth) || width === 0 || height === 0) throw new PsdError("Unsupported depth.");
  if (Math.max(width, height) > MAX_SIDE[version - 1]! || width * height > MAX_PIXELS) {
    throw new PsdError("This picture is too large to show.");
  }

  let p = 26;
  need(p + 4);
  const modeDataLength = view.getUint32(p);
  const palette = bytes.subarray(p + 4, p + 4 + Math.min(modeDataLength, 768));
  p += 4 + modeDataLength;

  need(p + 4);
  const resourcesEnd = p + 4 + view.getUint32(p);
  need(resourcesEnd);
  const transparent = mode === MODE.indexed ? transparentIndex(view, p + 4, resourcesEnd) : -1;
  p = resourcesEnd;

  // A negative layer count says the first extra channel is the merged transparency.
  need(p + (wide ? 8 : 4));
  const layersLength = wide ? view.getUint32(p) * 2 ** 32 + view.getUint32(p + 4) : view.getUint32(p);
  const layersStart = p + (wide ? 8 : 4);
  let mergedAlpha = false;
  if (layersLength >= (wide ? 10 : 6) && layersStart + (wide ? 10 : 6) <= n) {
    const infoLength = wide
      ? view.getUint32(layersStart) * 2 ** 32 + view.getUint32(layersStart + 4)
      : view.getUint32(layersStart);
    if (infoLength >= 2) mergedAlpha = view.getInt16(layersStart + (wide ? 8 : 4)) < 0;
  }
  p = layersStart + layersLength;
  if (p + 2 >= n) return null;

  const compression = view.getUint16(p);
  p += 2;
  const rowBytes = Math.ceil((width * depth) / 8);
  const colourChannels =
    mode === MODE.rgb ? 3 : mode === MODE.cmyk ? 4 : mode === MODE.indexed ? 1 : [0, 1, 8].includes(mode) ? 1 : 0;
  if (colourChannels === 0) throw new PsdError("Unsupported colour mode.");
  if (channels < colourChannels) throw new PsdError("Too few channels.");
  const alphaChannel = channels > colourChannels && (mergedAlpha || mode === MODE.rgb) ? colourChannels : -1;
  const wanted = alphaChannel >= 0 ? colourChannels + 1 : colourChannels;

  // Each wanted channel as rows of raw samples.
  const planes: Uint8Array[] = [];
  if (compression === 0) {
    for (let c = 0; c < wanted; c++) {
      const start = p + c * rowBytes * height;
      need(start + rowBytes * height);
      planes.push(bytes.subarray(start, start + rowBytes * height));
    }
  } else if (compression === 1) {
    const countSize = wide ? 4 : 2;
    const counts = channels * height;
    need(p + counts * countSize);
    // PackBits makes at most 128 bytes of two, so data too short to fill the
    // planes is a damaged file, found before the planes are made.
    let packed = 0;
    for (let i = 0; i < wanted * height; i++) packed += wide ? view.getUint32(p + i * 4) : view.getUint16(p + i * 2);
    if (packed * 64 < wanted * rowBytes * height) throw new Cut();
    let data = p + counts * countSize;
    for (let c = 0; c < wanted; c++) {
      const plane = new Uint8Array(rowBytes * height);
      for (let y = 0; y < height; y++) {
        const at = p + (c * height + y) * countSize;
        const length = wide ? view.getUint32(at) : view.getUint16(at);
        need(data + length);
        unpackBits(bytes, data, data + length, plane, y * rowBytes, rowBytes);
        data += length;
      }
      planes.push(plane);
    }
  } else {
    throw new PsdError("Unsupported compression.");
  }

  const count = width * height;
  const sample = sampler(planes, depth, width, rowBytes);
  const rgba = new Uint8ClampedArray(count * 4);
  for (let i = 0, o = 0; i < count; i++, o += 4) {
    if (mode === MODE.rgb) {
      rgba[o] = sample(0, i, true);
      rgba[o + 1] = sample(1, i, true);
      rgba[o + 2] = sample(2, i, true);
    } else if (mode === MODE.cmyk) {
      // Stored inverted: 255 is no ink.
      const k = sample(3, i, true);
      rgba[o] = (sample(0, i, true) * k) / 255;
      rgba[o + 1] = (sample(1, i, true) * k) / 255;
      rgba[o + 2] = (sample(2, i, true) * k) / 255;
    } else if (mode === MODE.indexed) {
      const index = sample(0, i, false);
      rgba[o] = palette[index] ?? 0;
      rgba[o + 1] = palette[index + 256] ?? 0;
      rgba[o + 2] = palette[index + 512] ?? 0;
    } else {
      const grey = mode === MODE.bitmap ? (sample(0, i, false) ? 0 : 255) : sample(0, i, true);
      rgba[o] = rgba[o + 1] = rgba[o + 2] = grey;
    }
    let alpha = 255;
    if (alphaChannel >= 0) {
      alpha = sample(alphaChannel, i, false);
      if (mode === MODE.cmyk) alpha = 255 - alpha;
    } else if (mode === MODE.indexed && sample(0, i, false) === transparent) {
      alpha = 0;
    }
    rgba[o + 3] = alpha;
    // Merged data with transparency is matted against white.
    if (mergedAlpha && alpha > 0 && alpha < 255) {
      const a = alpha / 255;
      for (let c = 0; c < 3; c++) rgba[o + c] = (rgba[o + c]! - 255 * (1 - a)) / a;
    }
  }
  return { width, height, rgba };
}

/**
 * Sample reader: channel, pixel index, whether it is a colour (32-bit
 * colours are linear light and get the display curve) → 0 to 255. For
 * depth 1 the answer is the bit itself.
 */
function sampler(planes: Uint8Array[], depth: number, width: number, rowBytes: number) {
  return (c: number, i: number, colour: boolean): number => {
    const plane = planes[c]!;
    const x = i % width;
    const row = ((i - x) / width) * rowBytes;
    if (depth === 8) return plane[row + x]!;
    if (depth === 16) return Math.round(((plane[row + 2 * x]! << 8) | plane[row + 2 * x + 1]!) / 257);
    if (depth === 1) return (plane[row + (x >> 3)]! >> (7 - (x & 7))) & 1;
    const at = row + 4 * x;
    const bits =
      ((plane[at]! << 24) | (plane[at + 1]! << 16) | (plane[at + 2]! << 8) | plane[at + 3]!) >>> 0;
    FLOAT_BITS[0] = bits;
    const v = Math.min(1, Math.max(0, FLOAT[0]!));
    return Math.round(255 * (colour ? srgb(v) : v));
  };
}

const FLOAT_BITS = new Uint32Array(1);
const FLOAT = new Float32Array(FLOAT_BITS.buffer);

const srgb = (v: number) => (v <= 0.0031308 ? 12.92 * v : 1.055 * v ** (1 / 2.4) - 0.055);

/** PackBits: decodes [from, to) of `src` into `length` bytes of `out` at `at`. */
function unpackBits(src: Uint8Array, from: number, to: number, out: Uint8Array, at: number, length: number): void {
  const end = at + length;
  let p = from;
  let o = at;
  while (p < to && o < end) {
    const header = src[p++]!;
    if (header < 128) {
      const count = Math.min(header + 1, end - o, to - p);
      out.set(src.subarray(p, p + count), o);
      p += header + 1;
      o += count;
    } else if (header > 128) {
      const count = Math.min(257 - header, end - o);
      out.fill(src[p++] ?? 0, o, o + count);
      o += count;
    }
  }
}

/** The transparent palette index of an indexed picture, or -1. */
function transparentIndex(view: DataView, start: number, end: number): number {
  let p = start;
  while (p + 12 <= end) {
    const id = view.getUint16(p + 4);
    const nameLength = view.getUint8(p + 6);
    let q = p + 6 + ((nameLength + 2) & ~1);
    if (q + 4 > end) return -1;
    const size = view.getUint32(q);
    q += 4;
    if (id === TRANSPARENT_INDEX && size >= 2 && q + 2 <= end) return view.getUint16(q);
    p = q + size + (size & 1);
  }
  return -1;
}
