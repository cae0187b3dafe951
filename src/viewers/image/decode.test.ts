import { describe, expect, it } from "vitest";

import { decodePsd, largestRawJpeg } from "./decode";

const tinyJpeg = [
  0xff, 0xd8,
  0xff, 0xc0, 0x00, 0x0b, 8, 0, 1, 0, 1, 1, 1, 0x11, 0,
  0xff, 0xda, 0x00, 0x08, 1, 1, 0, 0, 0x3f, 0,
  0x12, 0x34, 0xff, 0x00, 0x56,
  0xff, 0xd9,
];

describe("largestRawJpeg", () => {
  it("answers the embedded picture as a JPEG blob", async () => {
    const file = new Uint8Array([1, 2, 3, ...tinyJpeg, 4, 5]);
    const blob = await largestRawJpeg(file.buffer);
    expect(blob.type).toBe("image/jpeg");
    expect(blob.size).toBe(tinyJpeg.length);
  });

  it("fails with the raw message when there is no usable preview", async () => {
    await expect(largestRawJpeg(new Uint8Array(64).fill(7).buffer)).rejects.toThrow(
      "This raw photo has no preview picture this app can show.",
    );
  });
});

describe("decodePsd", () => {
  it("fails with the compatibility message when the flattened picture is missing", async () => {
    // Header of a 1 x 1 RGB file, empty sections, and no image data.
    const header = [0x38, 0x42, 0x50, 0x53, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 8, 0, 3];
    const file = new Uint8Array([...header, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]);
    await expect(decodePsd(file.buffer)).rejects.toThrow(
      "This Photoshop file has no flattened picture. Save it with Maximize Compatibility on.",
    );
  });

  // A 2 x 2 RGB file of 16-bit samples with empty sections, raw image data
  // and only two bytes of it.
  const cut = [0x38, 0x42, 0x50, 0x53, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 2, 0, 16, 0, 3];
  it.each([
    // [file, message]
    [new Uint8Array(64).fill(7), "Not a Photoshop file."],
    [new Uint8Array([...cut, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2]), "The file is cut off."],
  ])("keeps the reader's own message: %#", async (file, message) => {
    await expect(decodePsd(file.buffer)).rejects.toThrow(message);
  });
});
