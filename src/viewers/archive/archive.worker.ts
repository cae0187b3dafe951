// Lists and reads one archive away from the window's thread. The bytes stay
// here; the window asks for one entry at a time.

import { Commands } from "./messages";
import type { ArchiveRequest, ArchiveResponse } from "./messages";
import { buildTree } from "./parse/folderTree";
import { openArchive } from "./parse/openArchive";
import type { ArchiveListing } from "./parse/openArchive";

let listing: ArchiveListing | null = null;

const reply = (answer: ArchiveResponse, transfer: Transferable[] = []) =>
  (self as unknown as Worker).postMessage(answer, transfer);

self.onmessage = (event: MessageEvent<ArchiveRequest>) => {
  const request = event.data;
  try {
    if (request.command === Commands.Open) {
      listing = openArchive(new Uint8Array(request.bytes), request.extension, request.name);
      reply({ id: request.id, ok: true, value: { kind: listing.kind, summary: buildTree(listing.entries) } });
    } else {
      if (!listing) throw new Error("The archive is not open.");
      const data = listing.read(request.path).slice();
      reply({ id: request.id, ok: true, value: data }, [data.buffer]);
    }
  } catch (error) {
    reply({ id: request.id, ok: false, message: error instanceof Error ? error.message : String(error) });
  }
};
