// Tar archives (ustar, GNU long names, pax paths): one pass over the
// 512-byte headers. Entry data are never copied; an entry records where its
// data lie in the archive's bytes.

const BLOCK = 512;

export class TarError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "TarError";
  }
}

export interface TarEntry {
  /** "/" separated, without a leading "./" or a trailing "/". */
  path: string;
  /** The type flag; "0" for a NUL flag. */
  type: string;
  size: number;
  /** Seconds since 1970; 0 when unset or unreadable. */
  mtime: number;
  /** Where the entry's data begin in the archive. */
  offset: number;
}

/** True for at least one block with the ustar mark at offset 257. */
export function isTar(bytes: Uint8Array): boolean {
  return (
    bytes.length >= BLOCK &&
    bytes[257] === 0x75 && // u
    bytes[258] === 0x73 && // s
    bytes[259] === 0x74 && // t
    bytes[260] === 0x61 && // a
    bytes[261] === 0x72 // r
  );
}

const utf8 = new TextDecoder();

function text(bytes: Uint8Array, start: number, length: number): string {
  let end = start;
  const stop = Math.min(start + length, bytes.length);
  while (end < stop && bytes[end] !== 0) end++;
  return utf8.decode(bytes.subarray(start, end));
}

function octal(bytes: Uint8Array, start: number, length: number): number {
  const value = parseInt(text(bytes, start, length).trim(), 8);
  return Number.isFinite(value) && value > 0 ? value : 0;
}

/** The value of a pax header's first "path" record, or null. */
function paxPath(data: Uint8Array): string | null {
  let at = 0;
  while (at < data.length) {
    let space = at;
    while (space < data.length && data[space] !== 0x20) space++;
    const length = parseInt(utf8.decode(data.subarray(at, space)), 10);
    if (!Number.isFinite(length) || length <= 0 || at + length > data.length) return null;
    const record = utf8.decode(data.subarray(space + 1, at + length));
    if (record.startsWith("path=") && record.endsWith("\n")) return record.slice(5, -1);
    at += length;
  }
  return null;
}

function cleanPath(path: string): string {
  return path.replace(/^(\.\/)+/, "").replace(/\/+$/, "");
}

/**
 * Every entry of the archive except the long-name and pax headers, in
 * archive order. An entry whose data run past the end of the bytes is
 * reported as a TarError rather than listed short.
 */
export function walkTar(bytes: Uint8Array): TarEntry[] {
  const entries: TarEntry[] = [];
  let longName: string | null = null;
  let paxName: string | null = null;
  let at = 0;
  while (at + BLOCK <= bytes.length && bytes[at] !== 0) {
    const size = octal(bytes, at + 124, 12);
    const flag = bytes[at + 156]!;
    const type = flag === 0 ? "0" : String.fromCharCode(flag);
    const data = at + BLOCK;
    const name = text(bytes, at, 100);
    const prefix = text(bytes, at + 345, 155);
    const path = longName ?? paxName ?? (prefix ? `${prefix}/${name}` : name);
    const carriesData = type === "0" || type === "7" || type === "L" || type === "x" || type === "g";
    if (carriesData && data + size > bytes.length) {
      throw new TarError(
        `This tar archive is damaged: it ends in the middle of ${cleanPath(path) || "an entry"}.`,
      );
    }
    if (type === "L") {
      longName = text(bytes, data, size);
    } else if (type === "x") {
      paxName = paxPath(bytes.subarray(data, data + size));
    } else if (type !== "g" && type !== "K") {
      longName = null;
      paxName = null;
      entries.push({
        path: cleanPath(path),
        type,
        size: type === "5" ? 0 : size,
        mtime: octal(bytes, at + 136, 12),
        offset: data,
      });
    }
    at = data + Math.ceil(size / BLOCK) * BLOCK;
  }
  return entries;
}

/** True for regular files (types "0" and "7"). */
export const isTarFile = (entry: TarEntry): boolean => entry.type === "0" || entry.type === "7";

/** A view of the entry's data inside the archive's bytes (no copy). */
export function tarData(bytes: Uint8Array, entry: TarEntry): Uint8Array {
  return bytes.subarray(entry.offset, entry.offset + entry.size);
}
