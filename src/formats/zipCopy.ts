// A zip package copied with every entry unpacked by the shared zip reader and
// stored as it is, for libraries that unpack zip data their own way, without
// a bound: they then read only data checked against the sizes the directory
// lists, and unpack nothing themselves.

import { zipSync, type Zippable } from "fflate";

import { DEFAULT_MAX_BYTES, listZip, readZipEntry } from "./zip";

export interface CopyOptions {
  /** The most all entries together may unpack to. */
  maxBytes?: number;
  /** Entries the library never reads, copied empty. */
  leaveOut?: (name: string) => boolean;
}

/** The package in `bytes` with its entries stored; fails with the zip reader's errors. */
export function storedCopy(bytes: Uint8Array, { maxBytes = DEFAULT_MAX_BYTES, leaveOut }: CopyOptions = {}): Uint8Array {
  const files: Zippable = {};
  let total = 0;
  for (const entry of listZip(bytes)) {
    if (entry.isDirectory || Object.hasOwn(files, entry.name)) continue;
    const data = leaveOut?.(entry.name) ? new Uint8Array(0) : readZipEntry(bytes, entry, { maxBytes: maxBytes - total });
    total += data.length;
    files[entry.name] = [data, { level: 0 }];
  }
  return zipSync(files, { level: 0 });
}

/** Pictures, sound, video and embedded files of an Office package, which its readers here never take from the copy. */
export const isOfficeMedia = (name: string): boolean => /^(?:ppt|xl|word)\/(?:media|embeddings)\//.test(name);
