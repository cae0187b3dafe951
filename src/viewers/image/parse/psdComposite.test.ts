import { initializeCanvas, readPsd } from "ag-psd";
import { describe, expect, it } from "vitest";

import { type CompositeState, psdComposite } from "./psdComposite";

const u16 = (v: number) => [(v >> 8) & 0xff, v & 0xff];
const u32 = (v: number) => [(v >>> 24) & 0xff, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff];
const ascii = (s: string) => [...s].map((c) => c.charCodeAt(0));

/** Resource 1057: version, the merged-data flag, two empty names, file version. */
const versionInfo = (real: boolean) => {
  const data = [...u32(1), real ? 1 : 0, ...u32(0), ...u32(0), ...u32(1)];
  return [...ascii("8BIM"), ...u16(1057), 0, 0, ...u32(data.length), ...data, ...(data.length & 1 ? [0] : [])];
};
/** Some other resource with an odd-length name and odd data size. */
const otherResource = [...ascii("8BIM"), ...u16(1036), 1, 0x41, ...u32(3), 9, 9, 9, 0];

interface PsdOptions {
  large?: boolean;
  resources?: number[];
  layers?: number;
  merged?: "rgb" | "none" | "compression-only";
}

/** A 2 x 1 RGB Photoshop file: one red and one blue pixel when merged. */
const psd = ({ large = false, resources = [], layers = 0, merged = "rgb" }: PsdOptions = {}) => {
  const header = [...ascii("8BPS"), ...u16(large ? 2 : 1), 0, 0, 0, 0, 0, 0, ...u16(3), ...u32(1), ...u32(2), ...u16(8), ...u16(3)];
  const layerBody = new Array<number>(layers).fill(0);
  const layerSection = large ? [...u32(0), ...u32(layers), ...layerBody] : [...u32(layers), ...layerBody];
  const image =
    merged === "rgb"
      ? [...u16(0), 255, 0, 0, 0, 0, 255]
      : merged === "compression-only"
        ? u16(0)
        : [];
  return new Uint8Array([...header, ...u32(0), ...u32(resources.length), ...resources, ...layerSection, ...image]);
};

describe("psdComposite", () => {
  // [name, file, expected]
  const cases: [string, Uint8Array, CompositeState][] = [
    ["merged picture", psd(), "present"],
    ["merged picture after layer data", psd({ layers: 10 }), "present"],
    ["large document format", psd({ large: true, layers: 6 }), "present"],
    ["version info says the merged data is real", psd({ resources: [...otherResource, ...versionInfo(true)] }), "present"],
    ["version info says it is not real", psd({ resources: [...otherResource, ...versionInfo(false)] }), "missing"],
    ["no image data section", psd({ merged: "none" }), "missing"],
    ["image data section without pixels", psd({ merged: "compression-only" }), "missing"],
    ["cut off inside the resources", psd({ resources: versionInfo(true) }).slice(0, 40), "missing"],
    ["layer section longer than the file", psd({ layers: 10 }).slice(0, 40), "missing"],
    ["not a Photoshop file", new TextEncoder().encode("GIF89a, surely not a PSD file"), "unknown"],
    ["unknown format version", (() => { const b = psd(); b[5] = 7; return b; })(), "unknown"],
    ["empty", new Uint8Array(), "unknown"],
  ];
  it.each(cases)("%s", (_name, bytes, want) => {
    expect(psdComposite(bytes)).toBe(want);
  });

  it("agrees with the Photoshop reader on a file it calls present", () => {
    // The reader makes its pixel buffers through a canvas, which the test
    // environment lacks; plain arrays do for reading.
    initializeCanvas(
      () => { throw new Error("no canvas here"); },
      (width, height) => ({ width, height, data: new Uint8ClampedArray(width * height * 4) }) as ImageData,
    );
    const file = psd({ resources: versionInfo(true), layers: 4 });
    const read = readPsd(file, { skipLayerImageData: true, skipThumbnail: true, useImageData: true });
    expect(read.imageData?.width).toBe(2);
    expect([...(read.imageData?.data ?? []).slice(0, 8)]).toEqual([255, 0, 0, 255, 0, 0, 255, 255]);
    expect(read.imageResources?.versionInfo?.hasRealMergedData).toBe(true);
  });
});
