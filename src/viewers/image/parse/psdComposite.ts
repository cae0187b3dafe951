// Tells whether a Photoshop file carries its flattened picture, by walking
// the file's top-level sections without decoding any pixels.

export type CompositeState =
  /** The image data section is there and holds real merged data. */
  | "present"
  /** Saved without it (or the section is empty or cut off). */
  | "missing"
  /** Not a Photoshop file at all: the reader reports what is wrong. */
  | "unknown";

const HEADER = 26;
/** Image resource that records whether the merged picture is real. */
const VERSION_INFO = 1057;

export function psdComposite(bytes: Uint8Array): CompositeState {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const n = bytes.length;
  if (n < HEADER || view.getUint32(0) !== 0x38425053 /* 8BPS */) return "unknown";
  const version = view.getUint16(4);
  if (version !== 1 && version !== 2) return "unknown";

  let p = HEADER;
  // Colour mode data.
  if (p + 4 > n) return "missing";
  p += 4 + view.getUint32(p);
  // Image resources.
  if (p + 4 > n) return "missing";
  const resourcesEnd = p + 4 + view.getUint32(p);
  if (resourcesEnd > n) return "missing";
  if (realMergedData(view, p + 4, resourcesEnd) === false) return "missing";
  p = resourcesEnd;
  // Layer and mask information; its length is 8 bytes wide in large files.
  const wide = version === 2;
  if (p + (wide ? 8 : 4) > n) return "missing";
  const layers = wide ? view.getUint32(p) * 2 ** 32 + view.getUint32(p + 4) : view.getUint32(p);
  p += (wide ? 8 : 4) + layers;
  // Image data: a compression word, then the merged channels.
  return p + 2 < n ? "present" : "missing";
}

/** The version-info resource's flag, or undefined when there is none. */
function realMergedData(view: DataView, start: number, end: number): boolean | undefined {
  let p = start;
  while (p + 12 <= end) {
    const id = view.getUint16(p + 4);
    const nameLength = view.getUint8(p + 6);
    // The Pascal name, its length byte included, is padded to an even size.
    let q = p + 6 + ((nameLength + 2) & ~1);
    if (q + 4 > end) return undefined;
    const size = view.getUint32(q);
    q += 4;
    if (id === VERSION_INFO && size >= 5 && q + 5 <= end) return view.getUint8(q + 4) !== 0;
    p = q + size + (size & 1);
  }
  return undefined;
}
