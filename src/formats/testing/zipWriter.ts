// Hand-made zip data for tests: entries whose directory may say anything.

/** Writes bits least significant first, as deflate does. */
class BitWriter {
  private readonly bytes: Uint8Array;
  private at = 0;
  private held = 0;
  private count = 0;

  constructor(capacity: number) {
    this.bytes = new Uint8Array(capacity);
  }

  bits(value: number, count: number): void {
    this.held |= value << this.count;
    this.count += count;
    while (this.count >= 8) {
      this.bytes[this.at++] = this.held & 255;
      this.held >>>= 8;
      this.count -= 8;
    }
  }

  /** A Huffman code, written from its most significant bit. */
  code(value: number, count: number): void {
    let reversed = 0;
    for (let i = 0; i < count; i++) reversed |= ((value >> i) & 1) << (count - 1 - i);
    this.bits(reversed, count);
  }

  done(): Uint8Array {
    if (this.count > 0) this.bytes[this.at++] = this.held & 255;
    return this.bytes.slice(0, this.at);
  }
}

/**
 * Raw deflate data of `length` bytes of "A" (at least 1), made directly
 * rather than by packing them: a stored "A", then one block of fixed codes
 * that copy 258 bytes (or fewer, last) from one byte back.
 */
export function deflatedRun(length: number): Uint8Array {
  const copies = Math.ceil((length - 1) / 258);
  const out = new BitWriter(6 + Math.ceil((3 + 13 * copies + 7) / 8) + 4);
  // stored block, not final: LEN 1, NLEN, "A"
  out.bits(0, 8);
  for (const b of [0x01, 0x00, 0xfe, 0xff, 0x41]) out.bits(b, 8);
  out.bits(1, 1); // final
  out.bits(1, 2); // fixed codes
  let left = length - 1;
  while (left > 0) {
    const n = Math.min(258, left);
    if (n >= 3) {
      copyCode(out, n);
      out.code(0, 5); // distance 1
    } else {
      for (let i = 0; i < n; i++) out.code(0x30 + 0x41, 8); // literal "A"
    }
    left -= n;
  }
  out.code(0, 7); // end of block
  return out.done();
}

/** Fixed length codes for copy lengths 3 to 258 (deflate's length table). */
function copyCode(out: BitWriter, length: number): void {
  if (length === 258) return out.code(0b11000101, 8); // symbol 285
  const bases = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227];
  const extras = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5];
  let i = bases.length - 1;
  while (bases[i]! > length) i--;
  const symbol = 257 + i;
  if (symbol <= 279) out.code(symbol - 256, 7);
  else out.code(0b11000000 + symbol - 280, 8);
  out.bits(length - bases[i]!, extras[i]!);
}

export interface RawEntry {
  name: string;
  /** 0 stored, 8 deflate. */
  method: number;
  data: Uint8Array;
  /** The unpacked size the local and central headers state. */
  size: number;
}

/** A zip of the entries as given (the checksums are left 0). */
export function zipOf(entries: RawEntry[]): Uint8Array {
  const names = entries.map((e) => new TextEncoder().encode(e.name));
  const locals = entries.reduce((n, e, i) => n + 30 + names[i]!.length + e.data.length, 0);
  const central = entries.reduce((n, _, i) => n + 46 + names[i]!.length, 0);
  const out = new Uint8Array(locals + central + 22);
  const dv = new DataView(out.buffer);
  const offsets: number[] = [];
  let at = 0;
  entries.forEach((e, i) => {
    offsets.push(at);
    dv.setUint32(at, 0x04034b50, true);
    dv.setUint16(at + 4, 20, true);
    dv.setUint16(at + 8, e.method, true);
    dv.setUint32(at + 18, e.data.length, true);
    dv.setUint32(at + 22, e.size, true);
    dv.setUint16(at + 26, names[i]!.length, true);
    out.set(names[i]!, at + 30);
    out.set(e.data, at + 30 + names[i]!.length);
    at += 30 + names[i]!.length + e.data.length;
  });
  entries.forEach((e, i) => {
    dv.setUint32(at, 0x02014b50, true);
    dv.setUint16(at + 4, 20, true);
    dv.setUint16(at + 6, 20, true);
    dv.setUint16(at + 10, e.method, true);
    dv.setUint32(at + 20, e.data.length, true);
    dv.setUint32(at + 24, e.size, true);
    dv.setUint16(at + 28, names[i]!.length, true);
    dv.setUint32(at + 42, offsets[i]!, true);
    out.set(names[i]!, at + 46);
    at += 46 + names[i]!.length;
  });
  dv.setUint32(at, 0x06054b50, true);
  dv.setUint16(at + 8, entries.length, true);
  dv.setUint16(at + 10, entries.length, true);
  dv.setUint32(at + 12, central, true);
  dv.setUint32(at + 16, locals, true);
  return out;
}
