// Pictures the web view cannot show by itself: the flattened picture of a
// Photoshop file and the largest JPEG preview inside a camera raw photo.
// Loaded only when such a file is opened; the Photoshop reader only when a
// Photoshop file is decoded.

import { findLargestJpeg } from "./parse/rawJpeg";
import { psdComposite } from "./parse/psdComposite";
import { PsdError, readPsdPixels, type PsdPixels } from "./parse/psdPixels";

export const NO_COMPOSITE = "This Photoshop file has no flattened picture. Save it with Maximize Compatibility on.";
export const NOT_DRAWN = "Could not draw this picture.";
export const NO_PREVIEW = "This raw photo has no preview picture this app can show.";

/**
 * A PNG of the flattened picture of a PSD or PSB file, whatever its depth
 * and colour mode: the Photoshop reader where it can, our own reading of
 * the flattened picture where it refuses.
 */
export async function decodePsd(bytes: ArrayBuffer): Promise<Blob> {
  const view = new Uint8Array(bytes);
  if (psdComposite(view) === "missing") throw new Error(NO_COMPOSITE);
  let canvas: HTMLCanvasElement | undefined;
  // The reader draws 8-bit pictures only.
  if (view[22] === 0 && view[23] === 8) {
    try {
      const { readPsd } = await import("ag-psd");
      canvas = readPsd(view, { skipLayerImageData: true, skipThumbnail: true }).canvas;
    } catch {
      // modes and compressions the reader refuses are read below
    }
  }
  canvas ??= pixelsCanvas(view);
  const blob = await new Promise<Blob | null>((resolve) => {
    try {
      canvas.toBlob(resolve, "image/png");
    } catch {
      resolve(null);
    }
  });
  canvas.width = 0;
  canvas.height = 0;
  if (!blob) throw new Error(NOT_DRAWN);
  return blob;
}

/** The flattened picture read by our own reader, on a canvas. */
function pixelsCanvas(view: Uint8Array): HTMLCanvasElement {
  let pixels: PsdPixels | null;
  try {
    pixels = readPsdPixels(view);
  } catch (error) {
    if (error instanceof PsdError) throw error;
    throw new Error(NOT_DRAWN);
  }
  if (!pixels) throw new Error(NO_COMPOSITE);
  const canvas = document.createElement("canvas");
  canvas.width = pixels.width;
  canvas.height = pixels.height;
  const context = canvas.getContext("2d");
  if (!context) throw new Error(NOT_DRAWN);
  context.putImageData(new ImageData(pixels.rgba, pixels.width, pixels.height), 0, 0);
  return canvas;
}

/** The largest complete JPEG that a camera raw file carries. */
export async function largestRawJpeg(bytes: ArrayBuffer): Promise<Blob> {
  const view = new Uint8Array(bytes);
  const span = findLargestJpeg(view);
  if (!span) throw new Error(NO_PREVIEW);
  return new Blob([view.subarray(span.start, span.end)], { type: "image/jpeg" });
}
