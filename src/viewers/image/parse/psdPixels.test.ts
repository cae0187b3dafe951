import { readFileSync } from "node:fs";
import { join } from "node:path";

import { describe, expect, it } from "vitest";

import { readPsdPixels } from "./psdPixels";

// Pictures written by ImageMagick from one 4 x 2 picture:
// red, lime, blue, white / black, grey 50 %, yellow, cyan.
const fixture = (name: string) => new Uint8Array(readFileSync(join(__dirname, "../fixtures", name)));
const COLOURS = [
  [255, 0, 0], [0, 255, 0], [0, 0, 255], [255, 255, 255],
  [0, 0, 0], [127, 127, 127], [255, 255, 0], [0, 255, 255],
];
const GREYS = [0x36, 0xb6, 0x12, 0xff, 0x00, 0x7f, 0xec, 0xc8];

function pixels(name: string) {
  const read = readPsdPixels(fixture(name));
  expect(read).not.toBeNull();
  expect([read!.width, read!.height]).toEqual([4, 2]);
  return Array.from({ length: 8 }, (_, i) => Array.from(read!.rgba.subarray(i * 4, i * 4 + 4)));
}

const near = (got: number[][], want: number[][]) =>
  got.forEach((px, i) => px.forEach((v, c) => expect(Math.abs(v - want[i]![c]!), `pixel ${i} channel ${c}`).toBeLessThanOrEqual(1)));

describe("flattened Photoshop pictures", () => {
  it.each(["rgb16.psd", "big16.psb", "cmyk8.psd", "cmyk16.psd", "indexed.psd"])("reads %s", (name) => {
    near(pixels(name), COLOURS.map((c) => [...c, 255]));
  });

  it("reads 16-bit greyscale", () => {
    near(pixels("grey16.psd"), GREYS.map((g) => [g, g, g, 255]));
  });

  it("keeps the transparency of a picture with alpha", () => {
    expect(pixels("rgba16.psd").map((px) => px[3])).toEqual(Array(8).fill(128));
  });

  it("shows 32-bit linear light with the display curve", () => {
    // 2 x 1 RGB, raw data: one pixel at linear 0.5, one at 1.0 (and over).
    const head = [0x38, 0x42, 0x50, 0x53, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 32, 0, 3];
    const floats = new DataView(new ArrayBuffer(3 * 2 * 4));
    [0.5, 1, 0.5, 2, 0.5, 0].forEach((v, i) => floats.setFloat32(i * 4, v));
    const file = new Uint8Array([...head, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ...new Uint8Array(floats.buffer)]);
    const read = readPsdPixels(file)!;
    expect(Array.from(read.rgba)).toEqual([188, 188, 188, 255, 255, 255, 0, 255]);
  });

  it.each([
    ["a file without image data", (f: Uint8Array) => new Uint8Array([...f.subarray(0, 26), ...new Uint8Array(12)]), null],
    ["a cut-off file", (f: Uint8Array) => f.subarray(0, f.length - 20), "cut off"],
    ["another format", () => new Uint8Array(64), "Not a Photoshop file"],
  ])("answers %s", (_, make, outcome) => {
    const bytes = make(fixture("rgb16.psd"));
    if (outcome === null) expect(readPsdPixels(bytes)).toBeNull();
    else expect(() => readPsdPixels(bytes)).toThrow(outcome);
  });
});
