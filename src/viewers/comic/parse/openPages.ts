// A comic archive (cbz or cbt) as a list of pages. Only the archive's
// directory is read on opening; each page is extracted when first asked for.

import { isTar, isTarFile, tarData, walkTar } from "../../../formats/tar";
import { listZip, readZipEntry } from "../../../formats/zip";
import type { ZipEntry } from "../../../formats/zip";
import { pageOrder, pictureType } from "./pageOrder";

export interface PageSet {
  count: number;
  names: string[];
  /** An object URL for page i, made on first request; throws when the page cannot be extracted. */
  url(i: number): string;
  close(): void;
}

/** Largest picture a page may unpack to. */
const MAX_PAGE_BYTES = 256 * 1024 * 1024;

function pageSources(bytes: Uint8Array): Map<string, () => Uint8Array> {
  const sources = new Map<string, () => Uint8Array>();
  if (isTar(bytes)) {
    for (const entry of walkTar(bytes)) {
      if (isTarFile(entry)) sources.set(entry.path, () => tarData(bytes, entry));
    }
    return sources;
  }
  const byName = new Map<string, ZipEntry>();
  for (const entry of listZip(bytes)) if (!entry.isDirectory) byName.set(entry.name, entry);
  for (const [name, entry] of byName) {
    sources.set(name, () => readZipEntry(bytes, entry, { maxBytes: MAX_PAGE_BYTES }));
  }
  return sources;
}

export function openPages(bytes: Uint8Array): PageSet {
  const sources = pageSources(bytes);
  const names = pageOrder(sources.keys());
  const urls = new Map<number, string>();
  return {
    count: names.length,
    names,
    url(i) {
      const made = urls.get(i);
      if (made) return made;
      const name = names[i];
      if (name === undefined) throw new Error("There is no such page.");
      const data = sources.get(name)!();
      const url = URL.createObjectURL(new Blob([data as BlobPart], { type: pictureType(name)! }));
      urls.set(i, url);
      return url;
    },
    close() {
      for (const url of urls.values()) URL.revokeObjectURL(url);
      urls.clear();
    },
  };
}
