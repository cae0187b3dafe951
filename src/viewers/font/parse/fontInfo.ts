// Names and glyph count out of a font file's `name` and `maxp` tables, for
// plain sfnt fonts, the first font of a collection and WOFF 1.0 (whose
// tables may be zlib-compressed). A read past the end of the bytes stops
// the reading and keeps what was found until then.

export interface FontInfo {
  glyphs?: number;
  family?: string;
  style?: string;
  full?: string;
  version?: string;
  copyright?: string;
}

/** zlib data (header, deflate, checksum) to its bytes; fails past `maxBytes`. */
export type Inflate = (data: Uint8Array, maxBytes: number) => Uint8Array;

class OutOfBounds extends Error {}

class Reader {
  constructor(private readonly bytes: Uint8Array) {}

  get length(): number {
    return this.bytes.length;
  }

  private check(offset: number, size: number): void {
    if (!(offset >= 0 && offset + size <= this.bytes.length)) throw new OutOfBounds();
  }

  u16(offset: number): number {
    this.check(offset, 2);
    return (this.bytes[offset]! << 8) | this.bytes[offset + 1]!;
  }

  u32(offset: number): number {
    this.check(offset, 4);
    return ((this.bytes[offset]! << 24) >>> 0) + ((this.bytes[offset + 1]! << 16) | (this.bytes[offset + 2]! << 8) | this.bytes[offset + 3]!);
  }

  tag(offset: number): string {
    this.check(offset, 4);
    return String.fromCharCode(...this.bytes.subarray(offset, offset + 4));
  }

  slice(offset: number, size: number): Uint8Array {
    this.check(offset, size);
    return this.bytes.subarray(offset, offset + size);
  }

  /** The bytes of a table that may run past the end: what is there of it. */
  available(offset: number, size: number): Uint8Array {
    this.check(offset, 0);
    return this.bytes.subarray(offset, Math.min(offset + size, this.bytes.length));
  }
}

type TableFinder = (tag: string) => Uint8Array | null;

function woffTables(r: Reader, inflate: Inflate): TableFinder {
  const count = r.u16(12);
  return (tag) => {
    for (let i = 0; i < count; i++) {
      const entry = 44 + i * 20;
      if (r.tag(entry) !== tag) continue;
      const offset = r.u32(entry + 4);
      const packed = r.u32(entry + 8);
      const length = r.u32(entry + 12);
      if (packed >= length) return r.available(offset, packed);
      try {
        return inflate(r.slice(offset, packed), length);
      } catch {
        throw new OutOfBounds();
      }
    }
    return null;
  };
}

function sfntTables(r: Reader, start: number): TableFinder {
  const count = r.u16(start + 4);
  return (tag) => {
    for (let i = 0; i < count; i++) {
      const record = start + 12 + i * 16;
      if (r.tag(record) === tag) return r.available(r.u32(record + 8), r.u32(record + 12));
    }
    return null;
  };
}

const MAC_ROMAN_HIGH =
  "ÄÅÇÉÑÖÜáàâäãåçéèêëíìîïñóòôöõúùûü†°¢£§•¶ß®©™´¨≠ÆØ∞±≤≥¥µ∂∑∏π∫ªºΩæø¿¡¬√ƒ≈∆«»…\u00A0ÀÃÕŒœ–—“”‘’÷◊ÿŸ⁄€‹›ﬁﬂ‡·‚„‰ÂÊÁËÈÍÎÏÌÓÔ\uF8FFÒÚÛÙıˆ˜¯˘˙˚¸˝˛ˇ";

function macRoman(bytes: Uint8Array): string {
  let out = "";
  for (const b of bytes) out += b < 0x80 ? String.fromCharCode(b) : MAC_ROMAN_HIGH[b - 0x80];
  return out;
}

function utf16be(bytes: Uint8Array): string {
  let out = "";
  for (let i = 0; i + 1 < bytes.length; i += 2) out += String.fromCharCode((bytes[i]! << 8) | bytes[i + 1]!);
  return out;
}

/** Decoded names by id: the first record of an id, unless a later Windows US English one comes. */
function readNames(table: Uint8Array, names: Map<number, string>): void {
  const r = new Reader(table);
  const count = r.u16(2);
  const storage = r.u16(4);
  const english = new Set<number>();
  for (let i = 0; i < count; i++) {
    const at = 6 + i * 12;
    const platform = r.u16(at);
    const encoding = r.u16(at + 2);
    const language = r.u16(at + 4);
    const id = r.u16(at + 6);
    const windowsEnglish = platform === 3 && language === 1033;
    if (english.has(id) || (names.has(id) && !windowsEnglish)) continue;
    let decode: ((b: Uint8Array) => string) | null = null;
    if (platform === 0 || platform === 3) decode = utf16be;
    else if (platform === 1 && encoding === 0) decode = macRoman;
    if (!decode) continue;
    names.set(id, decode(r.slice(storage + r.u16(at + 10), r.u16(at + 8))));
    if (windowsEnglish) english.add(id);
  }
}

/** What the font tells about itself; every field may be missing. */
export function readFontInfo(bytes: Uint8Array, inflate: Inflate): FontInfo {
  const info: FontInfo = {};
  const names = new Map<number, string>();
  try {
    const r = new Reader(bytes);
    const magic = r.tag(0);
    if (magic === "wOF2") return info;
    const table = magic === "wOFF" ? woffTables(r, inflate) : sfntTables(r, magic === "ttcf" ? r.u32(12) : 0);
    const maxp = table("maxp");
    if (maxp) info.glyphs = new Reader(maxp).u16(4);
    const name = table("name");
    if (name) readNames(name, names);
  } catch (error) {
    if (!(error instanceof OutOfBounds)) throw error;
  }
  const pick = (...ids: number[]) => {
    for (const id of ids) {
      const value = names.get(id);
      if (value) return value;
    }
    return undefined;
  };
  const fields: [keyof FontInfo, string | undefined][] = [
    ["family", pick(16, 1)],
    ["style", pick(17, 2)],
    ["full", pick(4)],
    ["version", pick(5)],
    ["copyright", pick(0)],
  ];
  for (const [key, value] of fields) if (value !== undefined) (info as Record<string, unknown>)[key] = value;
  return info;
}
