import { zlibSync } from "fflate";
import { describe, expect, it } from "vitest";

import { unzlibAtMost } from "../../../formats/zlib";
import { readFontInfo } from "./fontInfo";

// [platform, encoding, language, name id, text]
type NameRecord = [number, number, number, number, string];

function bytesOf(parts: number[][]): Uint8Array {
  return Uint8Array.from(parts.flat());
}
const u16 = (n: number) => [(n >> 8) & 255, n & 255];
const u32 = (n: number) => [...u16(n >>> 16), ...u16(n & 0xffff)];
const tag = (t: string) => [...t].map((c) => c.charCodeAt(0));

function encode(platform: number, text: string): number[] {
  if (platform === 1) return [...text].map((c) => (c === "é" ? 0x8e : c.charCodeAt(0)));
  return [...text].flatMap((c) => u16(c.charCodeAt(0)));
}

function nameTable(records: NameRecord[]): Uint8Array {
  const strings: number[] = [];
  const heads: number[][] = [];
  for (const [platform, encoding, language, id, text] of records) {
    const data = encode(platform, text);
    heads.push([...u16(platform), ...u16(encoding), ...u16(language), ...u16(id), ...u16(data.length), ...u16(strings.length)]);
    strings.push(...data);
  }
  return bytesOf([u16(0), u16(records.length), u16(6 + 12 * records.length), ...heads, strings]);
}

const maxp = (glyphs: number) => bytesOf([u32(0x00005000), u16(glyphs)]);

/** A plain font (tables only) starting at `base` of the final file. */
function sfnt(tables: Record<string, Uint8Array>, base = 0): Uint8Array {
  const tags = Object.keys(tables);
  let offset = base + 12 + 16 * tags.length;
  const records: number[][] = [];
  const bodies: number[][] = [];
  for (const t of tags) {
    records.push([...tag(t), ...u32(0), ...u32(offset), ...u32(tables[t]!.length)]);
    bodies.push([...tables[t]!]);
    offset += tables[t]!.length;
  }
  return bytesOf([u32(0x00010000), u16(tags.length), u16(0), u16(0), u16(0), ...records, ...bodies]);
}

function woff(tables: Record<string, Uint8Array>, compress: boolean): Uint8Array {
  const tags = Object.keys(tables);
  let offset = 44 + 20 * tags.length;
  const entries: number[][] = [];
  const bodies: number[][] = [];
  for (const t of tags) {
    const raw = tables[t]!;
    const packed = compress ? zlibSync(raw) : raw;
    const body = packed.length < raw.length ? packed : raw;
    entries.push([...tag(t), ...u32(offset), ...u32(body.length), ...u32(raw.length), ...u32(0)]);
    bodies.push([...body]);
    offset += body.length;
  }
  const header = [...tag("wOFF"), ...u32(0x00010000), ...u32(offset), ...u16(tags.length), ...u16(0), ...new Array(44 - 16).fill(0)];
  return bytesOf([header, ...entries, ...bodies]);
}

const LONG = "A fairly long copyright line that compresses well well well well well well.";
const BASIC: NameRecord[] = [
  [3, 1, 1033, 0, LONG],
  [3, 1, 1033, 1, "Quill Sans"],
  [3, 1, 1033, 2, "Bold Italic"],
  [3, 1, 1033, 4, "Quill Sans Bold Italic"],
  [3, 1, 1033, 5, "Version 2.001"],
];
const BASIC_INFO = {
  glyphs: 321,
  family: "Quill Sans",
  style: "Bold Italic",
  full: "Quill Sans Bold Italic",
  version: "Version 2.001",
  copyright: LONG,
};

describe("readFontInfo", () => {
  const read = (bytes: Uint8Array) => readFontInfo(bytes, unzlibAtMost);

  it.each([
    ["a plain font", sfnt({ maxp: maxp(321), name: nameTable(BASIC) })],
    ["a WOFF file with compressed tables", woff({ maxp: maxp(321), name: nameTable(BASIC) }, true)],
    ["a WOFF file with tables as they stand", woff({ maxp: maxp(321), name: nameTable(BASIC) }, false)],
  ])("reads %s", (_, bytes) => {
    expect(read(bytes)).toEqual(BASIC_INFO);
  });

  it("reads the first font of a collection", () => {
    const first = sfnt({ maxp: maxp(7), name: nameTable([[3, 1, 1033, 1, "First"]]) }, 16);
    const head = bytesOf([tag("ttcf"), u32(0x00010000), u32(1), u32(16)]);
    expect(read(bytesOf([[...head], [...first]]))).toEqual({ glyphs: 7, family: "First" });
  });

  it("prefers typographic names and Windows US English over earlier records", () => {
    const names: NameRecord[] = [
      [1, 0, 0, 1, "Café Mac"],
      [1, 0, 0, 2, "Regular"],
      [3, 1, 1031, 1, "Deutsch"],
      [3, 1, 1033, 1, "Quill Variable"],
      [3, 1, 1033, 16, "Quill"],
      [3, 1, 1033, 17, "Condensed Light"],
      [3, 1, 1036, 16, "Français"],
    ];
    expect(read(sfnt({ name: nameTable(names) }))).toEqual({ family: "Quill", style: "Condensed Light" });
    expect(read(sfnt({ name: nameTable(names.slice(0, 2)) }))).toEqual({ family: "Café Mac", style: "Regular" });
  });

  it("skips platforms and encodings it cannot decode", () => {
    expect(read(sfnt({ name: nameTable([[1, 1, 0, 1, "Japanese Mac"], [2, 0, 0, 1, "ISO"], [0, 3, 0, 1, "Unicode"]]) }))).toEqual({ family: "Unicode" });
  });

  it("answers nothing for WOFF2 and for bytes that are no font", () => {
    expect(read(bytesOf([tag("wOF2"), new Array(60).fill(1)]))).toEqual({});
    expect(read(new TextEncoder().encode("hello, this is text"))).toEqual({});
    expect(read(new Uint8Array(0))).toEqual({});
  });

  it("keeps what it found when the file is cut short anywhere", () => {
    for (const whole of [sfnt({ maxp: maxp(321), name: nameTable(BASIC) }), woff({ maxp: maxp(321), name: nameTable(BASIC) }, true)]) {
      for (let size = 0; size <= whole.length; size++) {
        const info = read(whole.subarray(0, size));
        for (const [key, value] of Object.entries(info)) expect(value).toEqual(BASIC_INFO[key as keyof typeof BASIC_INFO]);
      }
    }
    // names that lie past the end are lost; those before are kept
    const plain = sfnt({ maxp: maxp(321), name: nameTable(BASIC) });
    expect(read(plain.subarray(0, plain.length - 2))).toEqual({ glyphs: 321, copyright: LONG, family: "Quill Sans", style: "Bold Italic", full: "Quill Sans Bold Italic" });
  });

  it("survives a compressed table that does not inflate", () => {
    const bytes = woff({ maxp: maxp(3), name: nameTable(BASIC) }, true);
    const broken = bytes.slice();
    broken.fill(0, broken.length - 20);
    expect(read(broken).glyphs).toBe(3);
  });
});
