// Deflate data, raw or in a zlib wrapper (header, deflate, checksum),
// inflated with a bound on the output, for formats that state how large a
// packed part is once unpacked or that need a cap of their own.

import { Inflate, Unzlib } from "fflate";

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

const CHUNK = 16 * 1024;

type Stream = { push(chunk: Uint8Array, final?: boolean): void };

function inflateAtMostWith(
  make: (ondata: (chunk: Uint8Array, final: boolean) => void) => Stream,
  data: Uint8Array,
  maxBytes: number,
): Uint8Array {
  const chunks: Uint8Array[] = [];
  let total = 0;
  let ended = false;
  const stream = make((chunk, final) => {
    total += chunk.length;
    if (total > maxBytes) throw new ZlibError("too-large");
    chunks.push(chunk);
    if (final) ended = true;
  });
  // A piece is inflated whole before the bound is checked, so a piece must
  // not be able to expand far past it (deflate expands at most about 1032 times).
  const piece = Math.max(1024, Math.min(CHUNK, Math.ceil(maxBytes / 1032)));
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
  if (chunks.length === 1) return chunks[0]!;
  const out = new Uint8Array(total);
  let pos = 0;
  for (const c of chunks) {
    out.set(c, pos);
    pos += c.length;
  }
  return out;
}

/** zlib data inflated; fails as soon as they would pass `maxBytes`. */
export function unzlibAtMost(data: Uint8Array, maxBytes: number): Uint8Array {
  return inflateAtMostWith((ondata) => new Unzlib(ondata), data, maxBytes);
}

/** Raw deflate data inflated; fails as soon as they would pass `maxBytes`. */
export function inflateAtMost(data: Uint8Array, maxBytes: number): Uint8Array {
  return inflateAtMostWith((ondata) => new Inflate(ondata), data, maxBytes);
}
