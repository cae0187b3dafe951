import { describe, expect, it } from "vitest";

import { findLargestJpeg, measureJpeg } from "./rawJpeg";

type Bytes = number[];

const segment = (marker: number, body: Bytes): Bytes => [
  0xff,
  marker,
  ((body.length + 2) >> 8) & 0xff,
  (body.length + 2) & 0xff,
  ...body,
];

/** Entropy-coded bytes with stuffed FF 00 pairs and a restart marker. */
const scanData = (size: number): Bytes => {
  const out: Bytes = [];
  for (let i = 0; out.length < size; i++) {
    if (i % 97 === 5) out.push(0xff, 0x00);
    else if (i % 211 === 7) out.push(0xff, 0xd3);
    else out.push((i * 37 + 11) & 0x7f);
  }
  return out;
};

interface JpegOptions {
  frame?: number;
  data?: number;
  end?: boolean;
  fill?: boolean;
}

const jpeg = ({ frame = 0xc0, data = 64, end = true, fill = false }: JpegOptions = {}): Bytes => [
  0xff,
  0xd8,
  ...segment(0xe0, [0x4a, 0x46, 0x49, 0x46, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0]),
  ...(fill ? [0xff, 0xff] : []),
  ...segment(frame, [8, 0, 16, 0, 16, 1, 1, 0x11, 0]),
  ...segment(0xda, [1, 1, 0, 0, 0x3f, 0]),
  ...scanData(data),
  ...(end ? [0xff, 0xd9] : []),
];

/** Bytes that look like sensor data: no FF at all. */
const junk = (size: number, seed = 1): Bytes => {
  const out: Bytes = [];
  let x = seed;
  for (let i = 0; i < size; i++) {
    x = (x * 1103515245 + 12345) & 0x7fffffff;
    out.push((x >> 16) % 0xff);
  }
  return out;
};

const file = (...parts: Bytes[]) => new Uint8Array(parts.flat());

describe("measureJpeg", () => {
  // [name, bytes, expected end (or -1)]
  const small = jpeg();
  const cases: [string, Bytes, number][] = [
    ["baseline", small, small.length],
    ["progressive", jpeg({ frame: 0xc2 }), jpeg({ frame: 0xc2 }).length],
    ["extended", jpeg({ frame: 0xc1 }), jpeg({ frame: 0xc1 }).length],
    ["fill bytes between segments", jpeg({ fill: true }), jpeg({ fill: true }).length],
    ["lossless frame", jpeg({ frame: 0xc3 }), -1],
    ["no frame before the end marker", [0xff, 0xd8, ...segment(0xe0, [1, 2]), 0xff, 0xd9], -1],
    ["missing end marker", jpeg({ end: false }), -1],
    ["segment length below 2", [0xff, 0xd8, 0xff, 0xe0, 0x00, 0x01, 0xff, 0xd9], -1],
    ["segment header cut short", [0xff, 0xd8, 0xff, 0xe0, 0x00], -1],
    ["byte between segments is not FF", [0xff, 0xd8, 0x12, 0xe0, 0x00, 0x04], -1],
    ["segment runs past the end", [0xff, 0xd8, ...segment(0xc0, [1, 2, 3]).slice(0, 5)], -1],
  ];
  it.each(cases)("%s", (_name, bytes, want) => {
    expect(measureJpeg(new Uint8Array(bytes), 0)).toBe(want);
  });
});

describe("findLargestJpeg", () => {
  const thumb = jpeg({ data: 100 });
  const full = jpeg({ data: 5000 });
  const head = junk(300, 7);
  const mid = junk(517, 9);
  const lossless = jpeg({ frame: 0xc3, data: 9000 });
  const truncated = jpeg({ data: 9000, end: false });
  // A candidate start marker that leads nowhere.
  const decoy = [0xff, 0xd8, 0xff, 0x00, 0x00];

  // [name, file, expected span (or null)]
  const cases: [string, Uint8Array, { start: number; end: number } | null][] = [
    ["empty", file([]), null],
    ["junk only", file(junk(4096)), null],
    ["junk with decoys", file(head, decoy, mid, decoy), null],
    [
      "small then large",
      file(head, thumb, mid, full, head),
      { start: 300 + thumb.length + 517, end: 300 + thumb.length + 517 + full.length },
    ],
    ["large then small", file(full, mid, thumb), { start: 0, end: full.length }],
    ["only lossless data", file(head, lossless, mid), null],
    [
      "lossless sensor data beside a thumbnail",
      file(lossless, thumb),
      { start: lossless.length, end: lossless.length + thumb.length },
    ],
    ["truncated large after a thumbnail", file(head, thumb, truncated), { start: 300, end: 300 + thumb.length }],
    ["truncated only", file(truncated), null],
    ["picture that ends the file", file(head, full), { start: 300, end: 300 + full.length }],
  ];
  it.each(cases)("%s", (_name, bytes, want) => {
    expect(findLargestJpeg(bytes)).toEqual(want);
  });

  it("stays bounded when every candidate leads through the same long run", () => {
    // Thousands of start markers whose first segment jumps to one shared run
    // of fill bytes that never ends: an unbounded scan walks the run once per
    // candidate.
    const count = 10_000;
    const region = count * 6;
    const out = new Uint8Array(region + 2_000_000).fill(0xff);
    for (let i = 0; i < count; i++) {
      const at = i * 6;
      const length = region - (at + 2) - 2;
      out.set([0xff, 0xd8, 0xff, 0xfe, length >> 8, length & 0xff], at);
    }
    expect(findLargestJpeg(out)).toBeNull();
    const withPicture = new Uint8Array(full.length + out.length);
    withPicture.set(full, 0);
    withPicture.set(out, full.length);
    expect(findLargestJpeg(withPicture)).toEqual({ start: 0, end: full.length });
  });
});
