// Lists and reads one archive away from the window's thread. The bytes and
// the tree stay here; the window asks for one folder or entry at a time.

import { isTar, walkTarRanges } from "../../formats/tar";
import { ArchiveSession } from "./archiveSession";
import { Commands } from "./messages";
import type { ArchiveRequest, ArchiveResponse } from "./messages";
import { tarEntriesListing } from "./parse/openArchive";

let session: ArchiveSession | null = null;

const reply = (answer: ArchiveResponse, transfer: Transferable[] = []) =>
  (self as unknown as Worker).postMessage(answer, transfer);

/** The archive's bytes: given, or fetched here from the file's address. */
async function bytesOf(source: ArrayBuffer | string): Promise<ArrayBuffer> {
  if (typeof source !== "string") return source;
  const answer = await fetch(source);
  if (!answer.ok) throw new Error(`Could not read the file (${answer.status}).`);
  return answer.arrayBuffer();
}

/** Big plain tar files are read header by header instead of whole. */
const RANGED_FROM = 32 * 1024 * 1024;

/** `length` bytes of the file at `url` from `offset`. */
async function range(url: string, offset: number, length: number): Promise<Uint8Array> {
  const answer = await fetch(url, { headers: { Range: `bytes=${offset}-${offset + length - 1}` } });
  if (answer.status === 206) return new Uint8Array(await answer.arrayBuffer());
  if (!answer.ok) throw new Error(`Could not read the file (${answer.status}).`);
  return new Uint8Array(await answer.arrayBuffer()).slice(offset, offset + length);
}

/** A plain tar read piece by piece, or null when the file is something else. */
async function rangedTar(url: string, size: number, extension: string, name: string): Promise<ArchiveSession | null> {
  if (size < RANGED_FROM) return null;
  if (!isTar(await range(url, 0, 512))) return null;
  const walked = await walkTarRanges((offset, length) => range(url, offset, length), size);
  const listing = tarEntriesListing(walked, "Tar archive", (entry) => range(url, entry.offset, entry.size));
  return new ArchiveSession(new Uint8Array(0), extension, name, listing);
}

self.onmessage = async (event: MessageEvent<ArchiveRequest>) => {
  const request = event.data;
  try {
    if (request.command === Commands.Open) {
      const { source, size, extension, name } = request;
      session = typeof source === "string" ? await rangedTar(source, size, extension, name) : null;
      session ??= new ArchiveSession(new Uint8Array(await bytesOf(source)), extension, name);
      reply({ id: request.id, ok: true, value: session.summary });
      return;
    }
    if (!session) throw new Error("The archive is not open.");
    if (request.command === Commands.Folder) {
      const page = session.folder(request.folder);
      reply({ id: request.id, ok: true, value: page }, page ? [page.dirs.buffer, page.sizes.buffer, page.modified.buffer] : []);
    } else {
      const data = (await session.read(request.path)).slice();
      reply({ id: request.id, ok: true, value: data }, [data.buffer]);
    }
  } catch (error) {
    reply({ id: request.id, ok: false, message: error instanceof Error ? error.message : String(error) });
  }
};
