// The EPUB reader's loader over the shared zip reader: the directory is
// read once; each entry is inflated afresh when asked for.

import { openZip } from "../../formats/zip";

/** Largest entry of a book that is unpacked. */
const MAX_ENTRY_BYTES = 256 * 1024 * 1024;

export interface BookLoader {
  entries: { filename: string }[];
  loadText(name: string): string | null;
  loadBlob(name: string, type?: string): Blob | null;
  getSize(name: string): number;
}

export function makeZipLoader(bytes: Uint8Array): BookLoader {
  const zip = openZip(bytes);
  const sizes = new Map(zip.entries.map((e) => [e.name, e.size]));
  const decoder = new TextDecoder();
  const read = (name: string) => (zip.has(name) ? zip.read(name, { maxBytes: MAX_ENTRY_BYTES }) : null);
  return {
    entries: zip.entries.map((e) => ({ filename: e.name })),
    loadText: (name) => {
      const data = read(name);
      return data && decoder.decode(data);
    },
    loadBlob: (name, type) => {
      const data = read(name);
      return data && new Blob([data as BlobPart], type ? { type } : {});
    },
    getSize: (name) => sizes.get(name) ?? zip.find(name)?.size ?? 0,
  };
}
