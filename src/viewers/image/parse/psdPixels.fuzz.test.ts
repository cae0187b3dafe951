// @vitest-environment node
import { readdirSync } from "node:fs";
import { describe, expect } from "vitest";

import { bytesFrom, fixture, fuzzReader } from "../../../test/fuzz";
import { psdComposite } from "./psdComposite";
import { type PsdPixels, readPsdPixels } from "./psdPixels";

const folder = "src/viewers/image/fixtures";
const seeds = readdirSync(folder).map((name) => fixture(`${folder}/${name}`));

/** A fixture with another width and height. */
function resized(name: string, width: number, height: number): Uint8Array {
  const bytes = fixture(`${folder}/${name}`);
  const view = new DataView(bytes.buffer);
  view.setUint32(14, height);
  view.setUint32(18, width);
  return bytes;
}

/** An 8-bit RGB PSD with RLE rows of two bytes each (128 zeros), however wide it says it is. */
function thinRle(width: number, height: number): Uint8Array {
  const rows = 3 * height;
  const bytes = new Uint8Array(26 + 12 + 2 + rows * 4);
  const view = new DataView(bytes.buffer);
  view.setUint32(0, 0x38425053);
  view.setUint16(4, 1);
  view.setUint16(12, 3);
  view.setUint32(14, height);
  view.setUint32(18, width);
  view.setUint16(22, 8);
  view.setUint16(24, 3);
  view.setUint16(38, 1);
  for (let i = 0; i < rows; i++) {
    view.setUint16(40 + i * 2, 2);
    bytes.set([0x81, 0], 40 + rows * 2 + i * 2);
  }
  return bytes;
}

describe("Photoshop pixel reader", () => {
  fuzzReader({
    name: "psd",
    input: bytesFrom(seeds),
    runs: 1500,
    regressions: [
      ["a 305-byte PSB that says it is 16,777,220 pixels wide", resized("big16.psb", 0x01000004, 2)],
      ["RLE rows far too short to fill a 16,000 pixel square", thinRle(16_000, 16_000)],
    ],
    messages: [
      "The file is cut off.",
      "Not a Photoshop file.",
      "Unknown Photoshop version.",
      "Unsupported depth.",
      "Unsupported colour mode.",
      "Too few channels.",
      "Unsupported compression.",
      "This picture is too large to show.",
    ],
    read: (bytes: Uint8Array) => {
      psdComposite(bytes);
      return readPsdPixels(bytes);
    },
    check: (pixels: PsdPixels | null) => {
      if (pixels) expect(pixels.rgba.length).toBe(pixels.width * pixels.height * 4);
    },
  });
});
