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

interface Header {
  name: string;
  prefix: string;
  size: number;
  type: string;
  mtime: number;
}

function readHeader(block: Uint8Array, at: number): Header {
  const flag = block[at + 156]!;
  return {
    name: text(block, at, 100),
    prefix: text(block, at + 345, 155),
    size: octal(block, at + 124, 12),
    type: flag === 0 ? "0" : String.fromCharCode(flag),
    mtime: octal(block, at + 136, 12),
  };
}

/** Long names and pax paths carried over to the next entry. */
interface Pending {
  longName: string | null;
  paxName: string | null;
}

const isMeta = (type: string) => type === "L" || type === "x";
const carriesData = (type: string) => type === "0" || type === "7" || isMeta(type) || type === "g";

function pathOf(header: Header, pending: Pending): string {
  const { name, prefix } = header;
  return pending.longName ?? pending.paxName ?? (prefix ? `${prefix}/${name}` : name);
}

function truncated(header: Header, pending: Pending): TarError {
  return new TarError(
    `This tar archive is damaged: it ends in the middle of ${cleanPath(pathOf(header, pending)) || "an entry"}.`,
  );
}

/** Takes a long name or pax header's data into `pending`. */
function applyMeta(header: Header, data: Uint8Array, pending: Pending): void {
  if (header.type === "L") pending.longName = text(data, 0, header.size);
  else pending.paxName = paxPath(data);
}

/** The entry a header stands for, or null for a pax global header. */
function entryOf(header: Header, data: number, pending: Pending): TarEntry | null {
  if (header.type === "g" || header.type === "K") return null;
  const path = pathOf(header, pending);
  pending.longName = null;
  pending.paxName = null;
  return {
    path: cleanPath(path),
    type: header.type,
    size: header.type === "5" ? 0 : header.size,
    mtime: header.mtime,
    offset: data,
  };
}

const nextHeader = (data: number, size: number) => data + Math.ceil(size / BLOCK) * BLOCK;

/**
 * Every entry of the archive except the long-name and pax headers, in
 * archive order. An entry whose data run past the end of the bytes is
 * reported as a TarError rather than listed short.
 */
export function walkTar(bytes: Uint8Array): TarEntry[] {
  const entries: TarEntry[] = [];
  const pending: Pending = { longName: null, paxName: null };
  let at = 0;
  while (at + BLOCK <= bytes.length && bytes[at] !== 0) {
    const header = readHeader(bytes, at);
    const data = at + BLOCK;
    if (carriesData(header.type) && data + header.size > bytes.length) throw truncated(header, pending);
    if (isMeta(header.type)) applyMeta(header, bytes.subarray(data, data + header.size), pending);
    else {
      const entry = entryOf(header, data, pending);
      if (entry) entries.push(entry);
    }
    at = nextHeader(data, header.size);
  }
  return entries;
}

/**
 * The same walk over a file read piece by piece (`read` answers `length`
 * bytes from `offset`), so that only the headers of a big archive are read.
 */
export async function walkTarRanges(
  read: (offset: number, length: number) => Promise<Uint8Array>,
  size: number,
  window = 4 * 1024 * 1024,
): Promise<TarEntry[]> {
  const entries: TarEntry[] = [];
  const pending: Pending = { longName: null, paxName: null };
  let start = 0;
  let chunk: Uint8Array = new Uint8Array(0);
  const bytesAt = async (offset: number, length: number): Promise<Uint8Array> => {
    if (offset < start || offset + length > start + chunk.length) {
      start = offset;
      chunk = await read(offset, Math.min(size - offset, Math.max(window, length)));
    }
    return chunk.subarray(offset - start, offset - start + length);
  };
  let at = 0;
  while (at + BLOCK <= size) {
    const block = await bytesAt(at, BLOCK);
    if (block.length < BLOCK || block[0] === 0) break;
    const header = readHeader(block, 0);
    const data = at + BLOCK;
    if (carriesData(header.type) && data + header.size > size) throw truncated(header, pending);
    if (isMeta(header.type)) applyMeta(header, await bytesAt(data, header.size), pending);
    else {
      const entry = entryOf(header, data, pending);
      if (entry) entries.push(entry);
    }
    at = nextHeader(data, header.size);
  }
  return entries;
}

/** True for regular files (types "0" and "7"). */
export const isTarFile = (entry: TarEntry): boolean => entry.type === "0" || entry.type === "7";

/** A view of the entry's data inside the archive's bytes (no copy). */
export function tarData(bytes: Uint8Array, entry: TarEntry): Uint8Array {
  return bytes.subarray(entry.offset, entry.offset + entry.size);
}
