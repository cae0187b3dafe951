// Which picture of an iWork package is shown, and the failure texts.

import { openZip } from "../../../formats/zip";

export const PREVIEW_NAMES = ["preview.jpg", "QuickLook/Thumbnail.jpg", "preview-web.jpg", "preview-micro.jpg"] as const;

const APPS: Record<string, string> = { key: "Keynote", pages: "Pages", numbers: "Numbers" };

export const applicationName = (ext: string): string => APPS[ext] ?? "iWork";

/** The first preview name of the preference order that the package holds. */
export function choosePreview(has: (name: string) => boolean): string | null {
  return PREVIEW_NAMES.find((name) => has(name)) ?? null;
}

/** The preview picture's bytes; throws with the viewer's failure text. */
export function previewPicture(bytes: Uint8Array, app: string): Uint8Array {
  try {
    const zip = openZip(bytes);
    const name = choosePreview((n) => zip.find(n)?.name === n);
    if (!name) throw new NoPreview(`This ${app} file has no preview picture inside it.`);
    return zip.read(name);
  } catch (e) {
    if (e instanceof NoPreview) throw e;
    const message = e instanceof Error ? e.message : String(e);
    if (/zip|signature|end of central/i.test(message)) {
      throw new Error(`This ${app} file could not be read. Save it again in ${app} to show it here.`);
    }
    throw e instanceof Error ? e : new Error(message);
  }
}

class NoPreview extends Error {}
