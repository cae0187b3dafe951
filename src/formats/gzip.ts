// Gzip data: the file name stored in the header and a bounded decompressor,
// so that a small file that inflates to gigabytes fails instead of filling
// the memory.

import { ZlibError, inflateBounded } from "./zlib";

export const MAX_UNPACKED_BYTES = 1024 * 1024 * 1024;

export type GzipErrorKind = "damaged" | "too-large";

export class GzipError extends Error {
  readonly kind: GzipErrorKind;
  constructor(kind: GzipErrorKind, message: string) {
    super(message);
    this.name = "GzipError";
    this.kind = kind;
  }
}

export const isGzip = (bytes: Uint8Array): boolean => bytes[0] === 0x1f && bytes[1] === 0x8b;

const FEXTRA = 4;
const FNAME = 8;

/** The last component of the name stored in the header, or null. */
export function gzipName(bytes: Uint8Array): string | null {
  if (bytes.length < 10 || !isGzip(bytes)) return null;
  const flags = bytes[3]!;
  if ((flags & FNAME) === 0) return null;
  let at = 10;
  if (flags & FEXTRA) {
    if (bytes.length < 12) return null;
    at += 2 + (bytes[10]! | (bytes[11]! << 8));
  }
  const end = bytes.indexOf(0, at);
  if (end < 0) return null;
  let name = "";
  for (let i = at; i < end; i++) name += String.fromCharCode(bytes[i]!);
  const last = name.split(/[/\\]/).pop() ?? "";
  return last === "" ? null : last;
}

function limitText(bytes: number): string {
  const mb = bytes / (1024 * 1024);
  return mb >= 1024 ? `${mb / 1024} GB` : `${mb} MB`;
}

/**
 * Decompresses gzip data (every member). Fails with "too-large" as soon as
 * the output would pass `maxBytes`, and with "damaged" for a broken stream.
 */
export function gunzip(bytes: Uint8Array, options: { maxBytes?: number } = {}): Uint8Array {
  const maxBytes = options.maxBytes ?? MAX_UNPACKED_BYTES;
  // The trailer's size (modulo 4 GiB) is only a hint for the first buffer.
  const hint =
    bytes.length >= 18
      ? (bytes[bytes.length - 4]! |
          (bytes[bytes.length - 3]! << 8) |
          (bytes[bytes.length - 2]! << 16) |
          (bytes[bytes.length - 1]! << 24)) >>>
        0
      : undefined;
  try {
    return inflateBounded("gzip", bytes, { maxBytes, hint: hint || undefined });
  } catch (error) {
    if (error instanceof ZlibError && error.kind === "too-large") {
      throw new GzipError("too-large", `This file unpacks to more than ${limitText(maxBytes)}, too large to open.`);
    }
    throw new GzipError("damaged", "The compressed data are damaged.");
  }
}
