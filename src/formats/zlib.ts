// Deflate data, raw, in a zlib wrapper or in gzip members, inflated with a
// bound on the output: the one way every reader here unpacks, so that data
// that claim a size (or have a cap) stop there instead of filling the memory.

import { Gunzip, Inflate, Unzlib } from "fflate";

export class ZlibError extends Error {
  constructor(readonly kind: "damaged" | "too-large" = "damaged") {
    super(
      kind === "too-large"
        ? "The packed data unpack to more than they should."
        : "The packed data are damaged.",
    );
    this.name = "ZlibError";
  }
}

/** The wrappers fflate streams: raw deflate, zlib, gzip (every member). */
export type Packing = "raw" | "zlib" | "gzip";

const STREAMS = { raw: Inflate, zlib: Unzlib, gzip: Gunzip } as const;

const CHUNK = 64 * 1024;
// Input fed at a time: small, as a piece of a bomb unpacks to 1032 times its size.
const PIECE = 16 * 1024;

export interface InflateBound {
  /** Output past this many bytes fails with "too-large". */
  maxBytes: number;
  /**
   * The size the data claim to unpack to. Only a hint for the first buffer,
   * which is at most 16 times the input (most data pack less than that) and
   * grows by doubling past it.
   */
  hint?: number;
}

/**
 * Inflates `data`, failing with "too-large" as soon as the output would pass
 * `maxBytes` (without inflating the rest) and with "damaged" for a broken or
 * unfinished stream.
 */
export function inflateBounded(packing: Packing, data: Uint8Array, { maxBytes, hint }: InflateBound): Uint8Array {
  let out = new Uint8Array(Math.max(0, Math.min(hint ?? CHUNK, maxBytes, Math.max(CHUNK, data.length * 16))));
  let total = 0;
  let ended = false;
  const stream = new STREAMS[packing]((chunk, final) => {
    if (total + chunk.length > maxBytes) throw new ZlibError("too-large");
    if (total + chunk.length > out.length) {
      const grown = new Uint8Array(Math.min(maxBytes, Math.max(total + chunk.length, out.length * 2)));
      grown.set(out.subarray(0, total));
      out = grown;
    }
    out.set(chunk, total);
    total += chunk.length;
    if (final) ended = true;
  });
  // A piece is inflated whole before the bound is checked, so a piece must
  // not be able to expand far past it (deflate expands at most about 1032 times).
  const piece = Math.max(1024, Math.min(PIECE, Math.ceil(maxBytes / 1032)));
  try {
    for (let at = 0; at < data.length; at += piece) {
      const end = Math.min(data.length, at + piece);
      stream.push(data.subarray(at, end), end === data.length);
    }
    if (data.length === 0) stream.push(new Uint8Array(0), true);
  } catch (error) {
    if (error instanceof ZlibError) throw error;
    throw new ZlibError();
  }
  if (!ended) throw new ZlibError();
  return total === out.length ? out : out.subarray(0, total);
}

/** zlib data inflated; fails as soon as they would pass `maxBytes`. */
export function unzlibAtMost(data: Uint8Array, maxBytes: number): Uint8Array {
  return inflateBounded("zlib", data, { maxBytes });
}

/** Raw deflate data inflated; fails as soon as they would pass `maxBytes`. */
export function inflateAtMost(data: Uint8Array, maxBytes: number): Uint8Array {
  return inflateBounded("raw", data, { maxBytes });
}
