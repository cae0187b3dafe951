// The PowerPoint parser, with pictures as data URLs and no video or sound.
// Runs in a worker or on the window's thread. The parser's own picture
// encoding takes seconds for a deck of photographs, so it is asked for none
// and the pictures it names are encoded here from the package.

// The package's ES module build; its "main" entry is a UMD bundle that test
// runners load as an empty module.
import { parse } from "pptxtojson/dist/index.js";

import { openZip } from "../../../formats/zip";
import type { ZipArchive } from "../../../formats/zip";
import { isOfficeMedia, storedCopy } from "../../../formats/zipCopy";
import type { ParsedElement, ParsedPptx, ParsedSlide } from "./parsedTypes";

const PICTURE_TYPES: Record<string, string> = {
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  png: "image/png",
  gif: "image/gif",
  emf: "image/x-emf",
  wmf: "image/x-wmf",
  svg: "image/svg+xml",
};

export function toBase64(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let at = 0; at < bytes.length; at += 0x8000) {
    parts.push(String.fromCharCode.apply(null, bytes.subarray(at, at + 0x8000) as unknown as number[]));
  }
  return btoa(parts.join(""));
}

type Picture = { ref?: string; base64?: string };
type Raw = ParsedElement & { ref?: string; picRef?: string };

/** Data URLs of the package's pictures by path, each made once. */
function pictureSource(zip: ZipArchive): (ref: string | undefined) => string {
  const made = new Map<string, string>();
  return (ref) => {
    if (!ref) return "";
    const known = made.get(ref);
    if (known !== undefined) return known;
    let url = "";
    const entry = zip.find(ref);
    if (entry && !ref.toLowerCase().endsWith(".xml")) {
      try {
        const type = PICTURE_TYPES[ref.split(".").pop()!.toLowerCase()] ?? "";
        url = `data:${type};base64,${toBase64(zip.read(entry))}`;
      } catch {
        url = "";
      }
    }
    made.set(ref, url);
    return url;
  };
}

function fillPictures(slide: ParsedSlide, source: (ref: string | undefined) => string): void {
  const fill = (f: ParsedElement["fill"]) => {
    if (f?.type === "image" && f.value) {
      const value = f.value as Picture;
      value.base64 = source(value.ref);
    }
  };
  const visit = (list: Raw[] | undefined) => {
    for (const e of list ?? []) {
      fill(e.fill);
      if (e.type === "image") e.base64 = source(e.ref);
      if (e.type === "math" && e.picRef) e.picBase64 = source(e.picRef);
      visit(e.elements);
    }
  };
  fill(slide.fill);
  visit(slide.layoutElements);
  visit(slide.elements);
}

export async function parsePptx(bytes: ArrayBuffer): Promise<ParsedPptx> {
  // A file that is not a zip package fails with our sentence, not the parser's.
  const zip = openZip(new Uint8Array(bytes));
  // The parser's own unpacking has no bound: it gets the parts unpacked here.
  const parts = storedCopy(new Uint8Array(bytes), { leaveOut: isOfficeMedia });
  const answer = await parse(parts.buffer as ArrayBuffer, { imageMode: "none", videoMode: "none", audioMode: "none" });
  const slides = answer.slides as unknown as ParsedSlide[];
  const source = pictureSource(zip);
  for (const slide of slides) fillPictures(slide, source);
  return { size: answer.size, slides };
}
