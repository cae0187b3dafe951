// @vitest-environment node
import { describe, expect } from "vitest";

import { bytesFrom, fuzzReader } from "../../../test/fuzz";
import { type JpegSpan, findLargestJpeg, measureJpeg } from "./rawJpeg";

const segment = (marker: number, body: number[]) => [0xff, marker, 0, body.length + 2, ...body];

/** A small baseline JPEG: frame, scan with stuffed bytes and a restart marker, end. */
const jpeg = (scan: number) => [
  0xff, 0xd8,
  ...segment(0xe0, [0x4a, 0x46, 0x49, 0x46, 0]),
  0xff, 0xff,
  ...segment(0xc0, [8, 0, 16, 0, 16, 1, 1, 0x11, 0]),
  ...segment(0xda, [1, 1, 0, 0, 0x3f, 0]),
  ...Array.from({ length: scan }, (_, i) => (i % 50 === 3 ? 0xff : i % 50 === 4 ? 0 : i & 0x7f)),
  0xff, 0xd3, 1, 2,
  0xff, 0xd9,
];

const tiffHead = [0x49, 0x49, 0x2a, 0, 8, 0, 0, 0, 1, 0, 0x11, 1, 4, 0, 1, 0, 0, 0, 40, 0, 0, 0];
const seeds = [
  Uint8Array.from([...tiffHead, ...jpeg(40), 0, 0, ...jpeg(400), 0xff, 0xd8, 0xff, ...segment(0xc3, [8])]),
  Uint8Array.from(jpeg(100)),
];

describe("camera-raw preview scan", () => {
  fuzzReader({
    name: "raw",
    input: bytesFrom(seeds),
    runs: 2000,
    messages: [],
    read: (bytes: Uint8Array) => findLargestJpeg(bytes),
    check: (span: JpegSpan | null, bytes: Uint8Array) => {
      if (!span) return;
      expect(span.start).toBeGreaterThanOrEqual(0);
      expect(span.end).toBeLessThanOrEqual(bytes.length);
      expect([...bytes.subarray(span.start, span.start + 3)]).toEqual([0xff, 0xd8, 0xff]);
      expect([...bytes.subarray(span.end - 2, span.end)]).toEqual([0xff, 0xd9]);
      expect(measureJpeg(bytes, span.start)).toBe(span.end);
    },
  });
});
