// Lists and reads one archive away from the window's thread. The bytes and
// the tree stay here; the window asks for one folder or entry at a time.

import { ArchiveSession } from "./archiveSession";
import { Commands } from "./messages";
import type { ArchiveRequest, ArchiveResponse } from "./messages";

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

self.onmessage = async (event: MessageEvent<ArchiveRequest>) => {
  const request = event.data;
  try {
    if (request.command === Commands.Open) {
      const bytes = await bytesOf(request.source);
      session = new ArchiveSession(new Uint8Array(bytes), request.extension, request.name);
      reply({ id: request.id, ok: true, value: session.summary });
      return;
    }
    if (!session) throw new Error("The archive is not open.");
    if (request.command === Commands.Folder) {
      const page = session.folder(request.folder);
      reply({ id: request.id, ok: true, value: page }, page ? [page.dirs.buffer, page.sizes.buffer, page.modified.buffer] : []);
    } else {
      const data = session.read(request.path).slice();
      reply({ id: request.id, ok: true, value: data }, [data.buffer]);
    }
  } catch (error) {
    reply({ id: request.id, ok: false, message: error instanceof Error ? error.message : String(error) });
  }
};
