// Pictures the web view cannot show by itself: the flattened picture of a
// Photoshop file and the largest JPEG preview inside a camera raw photo.
// Loaded only when such a file is opened; the Photoshop reader only when a
// Photoshop file is decoded.

import { findLargestJpeg } from "./parse/rawJpeg";
import { psdComposite } from "./parse/psdComposite";

export const NO_COMPOSITE = "This Photoshop file has no flattened picture. Save it with Maximize Compatibility on.";
export const NOT_DRAWN = "Could not draw this picture.";
export const NO_PREVIEW = "This raw photo has no preview picture this app can show.";

/** A PNG of the flattened picture of a PSD or PSB file. */
export async function decodePsd(bytes: ArrayBuffer): Promise<Blob> {
  const view = new Uint8Array(bytes);
  if (psdComposite(view) === "missing") throw new Error(NO_COMPOSITE);
  const { readPsd } = await import("ag-psd");
  const psd = readPsd(view, { skipLayerImageData: true, skipThumbnail: true });
  const canvas = psd.canvas;
  if (!canvas) throw new Error(NO_COMPOSITE);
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

/** The largest complete JPEG that a camera raw file carries. */
export async function largestRawJpeg(bytes: ArrayBuffer): Promise<Blob> {
  const view = new Uint8Array(bytes);
  const span = findLargestJpeg(view);
  if (!span) throw new Error(NO_PREVIEW);
  return new Blob([view.subarray(span.start, span.end)], { type: "image/jpeg" });
}
