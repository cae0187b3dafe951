// Reads zip, tar, compressed tar and single gzip files into one listing,
// deciding by content. Zip entries are inflated only when read; gzip data
// are inflated once, as a whole, with a bound on the output.

import { gunzip, gzipName, isGzip } from "../../../formats/gzip";
import { isTar, isTarFile, tarData, walkTar } from "../../../formats/tar";
import type { TarEntry } from "../../../formats/tar";
import { ZipError, listZip, readZipEntry } from "../../../formats/zip";
import type { ZipEntry } from "../../../formats/zip";

export type ArchiveKind = "Zip archive" | "Tar archive" | "Compressed tar archive" | "Gzip file";

export interface ArchiveEntry {
  /** "/" separated, no leading "./", no trailing "/". */
  path: string;
  size: number;
  dir: boolean;
  /** Milliseconds since 1970; tar only. */
  modified?: number;
}

export interface ArchiveListing {
  kind: ArchiveKind;
  entries: ArchiveEntry[];
  read(path: string): Uint8Array | Promise<Uint8Array>;
}

export interface ArchiveOptions {
  /** Largest entry or gzip content that is unpacked. */
  maxBytes?: number;
}

export const NOT_IN_ARCHIVE = "That file is not in the archive.";

/** macOS metadata that is never listed. */
export function isHidden(path: string): boolean {
  return path === "__MACOSX" || path.startsWith("__MACOSX/") || path.split("/").pop() === ".DS_Store";
}

function missing(): never {
  throw new Error(NOT_IN_ARCHIVE);
}

function zipListing(bytes: Uint8Array, options: ArchiveOptions): ArchiveListing {
  const byPath = new Map<string, ZipEntry>();
  const entries: ArchiveEntry[] = [];
  for (const entry of listZip(bytes)) {
    const dir = entry.name.endsWith("/");
    const path = dir ? entry.name.slice(0, -1) : entry.name;
    if (isHidden(path)) continue;
    byPath.set(path, entry);
    entries.push({ path, size: dir ? 0 : entry.size, dir });
  }
  return {
    kind: "Zip archive",
    entries,
    read: (path) => readZipEntry(bytes, byPath.get(path) ?? missing(), { maxBytes: options.maxBytes }),
  };
}

/** A tar's listing from its walked entries; `data` gives an entry's bytes. */
export function tarEntriesListing(
  walked: readonly TarEntry[],
  kind: ArchiveKind,
  data: (entry: TarEntry) => Uint8Array | Promise<Uint8Array>,
): ArchiveListing {
  const files = new Map<string, TarEntry>();
  const entries: ArchiveEntry[] = [];
  for (const entry of walked) {
    const dir = entry.type === "5";
    if ((!dir && !isTarFile(entry)) || entry.path === "" || isHidden(entry.path)) continue;
    if (!dir) files.set(entry.path, entry);
    entries.push({ path: entry.path, size: entry.size, dir, modified: entry.mtime * 1000 });
  }
  return { kind, entries, read: (path) => data(files.get(path) ?? missing()) };
}

function tarListing(bytes: Uint8Array, kind: ArchiveKind): ArchiveListing {
  return tarEntriesListing(walkTar(bytes), kind, (entry) => tarData(bytes, entry));
}

/** The document name without a final ".gz" or ".gzip". */
function unpackedName(name: string): string {
  return name.replace(/\.(gz|gzip)$/i, "");
}

/** Lists the archive in `bytes`; fails with a message a reader can show. */
export function openArchive(
  bytes: Uint8Array,
  extension: string,
  name: string,
  options: ArchiveOptions = {},
): ArchiveListing {
  if (bytes[0] === 0x50 && bytes[1] === 0x4b) return zipListing(bytes, options);
  if (isGzip(bytes)) {
    const data = gunzip(bytes, options);
    if (isTar(data)) return tarListing(data, "Compressed tar archive");
    const path = gzipName(bytes) ?? (unpackedName(name) || "file");
    return {
      kind: "Gzip file",
      entries: [{ path, size: data.length, dir: false }],
      read: () => data,
    };
  }
  if (isTar(bytes)) return tarListing(bytes, "Tar archive");
  throw new Error(extension === "zip" ? "This zip file is damaged." : "This is not an archive this app can read.");
}

export { ZipError };
