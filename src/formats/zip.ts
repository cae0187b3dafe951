// Zip containers: the central directory read by hand (so encrypted and
// oversized entries are known before anything is inflated) and entries
// inflated with fflate, never past the size the directory gives them, so
// that a small archive cannot expand to gigabytes.

import { inflateBounded, ZlibError } from "./zlib";

export type ZipErrorKind = "not-zip" | "damaged" | "encrypted" | "unsupported" | "too-large" | "overrun";

export const ZIP_MESSAGES: Readonly<Record<ZipErrorKind, string>> = {
  "not-zip": "The file is not a zip archive.",
  damaged: "The archive is damaged.",
  encrypted: "This entry is protected by a password.",
  unsupported: "This entry uses a compression method that is not supported.",
  "too-large": "This entry is too large to open.",
  overrun: "This entry is damaged: it unpacks to more than its listed size.",
};

export class ZipError extends Error {
  readonly kind: ZipErrorKind;
  constructor(kind: ZipErrorKind, message = ZIP_MESSAGES[kind]) {
    super(message);
    this.name = "ZipError";
    this.kind = kind;
  }
}

export interface ZipEntry {
  name: string;
  size: number;
  compressedSize: number;
  /** 0 stored, 8 deflate; anything else cannot be read. */
  method: number;
  encrypted: boolean;
  isDirectory: boolean;
  modified: Date | null;
  /** Offset of the entry's local header. */
  offset: number;
}

export const DEFAULT_MAX_BYTES = 1024 * 1024 * 1024;

const EOCD = 0x06054b50;
const EOCD64 = 0x06064b50;
const EOCD64_LOCATOR = 0x07064b50;
const CENTRAL = 0x02014b50;
const LOCAL = 0x04034b50;

function view(bytes: Uint8Array): DataView {
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
}

function u64(dv: DataView, at: number): number {
  const value = dv.getBigUint64(at, true);
  if (value > BigInt(Number.MAX_SAFE_INTEGER)) throw new ZipError("damaged");
  return Number(value);
}

function findEndRecord(bytes: Uint8Array, dv: DataView): number {
  const lowest = Math.max(0, bytes.length - 22 - 0xffff);
  for (let at = bytes.length - 22; at >= lowest; at--) {
    if (dv.getUint32(at, true) === EOCD) return at;
  }
  return -1;
}

const utf8 = new TextDecoder("utf-8", { fatal: true });
const latin1 = new TextDecoder("latin1");

function decodeName(raw: Uint8Array): string {
  try {
    return utf8.decode(raw);
  } catch {
    return latin1.decode(raw);
  }
}

function dosDate(date: number, time: number): Date | null {
  if (date === 0) return null;
  const d = new Date(
    1980 + (date >> 9),
    ((date >> 5) & 15) - 1,
    date & 31,
    time >> 11,
    (time >> 5) & 63,
    (time & 31) * 2,
  );
  return Number.isNaN(d.getTime()) ? null : d;
}

/** Lists the entries of the central directory, in its order. */
export function listZip(bytes: Uint8Array): ZipEntry[] {
  if (bytes.length < 22) throw new ZipError("not-zip");
  const dv = view(bytes);
  const end = findEndRecord(bytes, dv);
  if (end < 0) throw new ZipError("not-zip");

  let count = dv.getUint16(end + 10, true);
  let dirSize = dv.getUint32(end + 12, true);
  let dirOffset = dv.getUint32(end + 16, true);
  if (count === 0xffff || dirSize === 0xffffffff || dirOffset === 0xffffffff) {
    const locator = end - 20;
    if (locator >= 0 && dv.getUint32(locator, true) === EOCD64_LOCATOR) {
      const at = u64(dv, locator + 8);
      if (at + 56 > bytes.length || dv.getUint32(at, true) !== EOCD64) throw new ZipError("damaged");
      count = u64(dv, at + 32);
      dirSize = u64(dv, at + 40);
      dirOffset = u64(dv, at + 48);
    }
  }
  if (dirOffset + dirSize > bytes.length) throw new ZipError("damaged");

  const entries: ZipEntry[] = [];
  let at = dirOffset;
  const stop = dirOffset + dirSize;
  while (at + 46 <= stop && entries.length < count) {
    if (dv.getUint32(at, true) !== CENTRAL) throw new ZipError("damaged");
    const flags = dv.getUint16(at + 8, true);
    const method = dv.getUint16(at + 10, true);
    let compressedSize = dv.getUint32(at + 20, true);
    let size = dv.getUint32(at + 24, true);
    const nameLength = dv.getUint16(at + 28, true);
    const extraLength = dv.getUint16(at + 30, true);
    const commentLength = dv.getUint16(at + 32, true);
    let offset = dv.getUint32(at + 42, true);
    const nameStart = at + 46;
    const extraStart = nameStart + nameLength;
    const next = extraStart + extraLength + commentLength;
    if (next > bytes.length) throw new ZipError("damaged");

    // Zip64 sizes and offset, present only for the fields that overflowed.
    for (let e = extraStart; e + 4 <= extraStart + extraLength; ) {
      const id = dv.getUint16(e, true);
      const length = dv.getUint16(e + 2, true);
      if (id === 0x0001) {
        let f = e + 4;
        const fieldEnd = f + length;
        if (size === 0xffffffff && f + 8 <= fieldEnd) (size = u64(dv, f)), (f += 8);
        if (compressedSize === 0xffffffff && f + 8 <= fieldEnd) (compressedSize = u64(dv, f)), (f += 8);
        if (offset === 0xffffffff && f + 8 <= fieldEnd) offset = u64(dv, f);
      }
      e += 4 + length;
    }

    const name = decodeName(bytes.subarray(nameStart, extraStart));
    entries.push({
      name,
      size,
      compressedSize,
      method,
      encrypted: (flags & 1) !== 0,
      isDirectory: name.endsWith("/") || name.endsWith("\\"),
      modified: dosDate(dv.getUint16(at + 14, true), dv.getUint16(at + 12, true)),
      offset,
    });
    at = next;
  }
  return entries;
}

function dataStart(bytes: Uint8Array, dv: DataView, entry: ZipEntry): number {
  const at = entry.offset;
  if (at + 30 > bytes.length || dv.getUint32(at, true) !== LOCAL) throw new ZipError("damaged");
  const start = at + 30 + dv.getUint16(at + 26, true) + dv.getUint16(at + 28, true);
  if (start + entry.compressedSize > bytes.length) throw new ZipError("damaged");
  return start;
}

/**
 * The entry's bytes, inflated; never more than the size the directory gives
 * (an entry whose data go on past it is damaged) nor than `maxBytes`.
 */
export function readZipEntry(
  bytes: Uint8Array,
  entry: ZipEntry,
  options: { maxBytes?: number } = {},
): Uint8Array {
  const maxBytes = options.maxBytes ?? DEFAULT_MAX_BYTES;
  if (entry.encrypted) throw new ZipError("encrypted");
  if (entry.method !== 0 && entry.method !== 8) throw new ZipError("unsupported");
  if (entry.size > maxBytes) throw new ZipError("too-large");
  const start = dataStart(bytes, view(bytes), entry);
  const data = bytes.subarray(start, start + entry.compressedSize);
  if (entry.method === 0) {
    if (data.length > entry.size) throw new ZipError("overrun");
    return data.slice();
  }

  try {
    return inflateBounded("raw", data, { maxBytes: entry.size, hint: entry.size });
  } catch (e) {
    throw new ZipError(e instanceof ZlibError && e.kind === "too-large" ? "overrun" : "damaged");
  }
}

export interface ZipArchive {
  entries: ZipEntry[];
  find(name: string): ZipEntry | undefined;
  has(name: string): boolean;
  read(nameOrEntry: string | ZipEntry, options?: { maxBytes?: number }): Uint8Array;
  text(nameOrEntry: string | ZipEntry, options?: { maxBytes?: number }): string;
}

function bareName(name: string): string {
  return name.replace(/^(\.\/|\/)+/, "");
}

/** Opens an archive for reading entries by name. */
export function openZip(bytes: Uint8Array): ZipArchive {
  const entries = listZip(bytes);
  const byName = new Map<string, ZipEntry>();
  for (const e of entries) if (!byName.has(e.name)) byName.set(e.name, e);
  const bare = new Map<string, ZipEntry>();
  for (const e of entries) {
    const key = bareName(e.name);
    if (!bare.has(key)) bare.set(key, e);
  }
  const find = (name: string) => byName.get(name) ?? bare.get(bareName(name));
  const entryOf = (nameOrEntry: string | ZipEntry): ZipEntry => {
    if (typeof nameOrEntry !== "string") return nameOrEntry;
    const found = find(nameOrEntry);
    if (!found) throw new ZipError("damaged", `The archive has no entry named ${nameOrEntry}.`);
    return found;
  };
  const textDecoder = new TextDecoder();
  return {
    entries,
    find,
    has: (name) => find(name) !== undefined,
    read: (nameOrEntry, options) => readZipEntry(bytes, entryOf(nameOrEntry), options),
    text: (nameOrEntry, options) =>
      textDecoder.decode(readZipEntry(bytes, entryOf(nameOrEntry), options)),
  };
}
