// One opened archive with its tree, answering the window's requests. Runs
// inside the worker, or on the window's thread where no worker can be made.

import type { ArchiveSummary } from "./messages";
import { folderPage } from "./parse/folderPage";
import type { FolderPage } from "./parse/folderPage";
import { buildTree } from "./parse/folderTree";
import type { FolderTree } from "./parse/folderTree";
import { openArchive } from "./parse/openArchive";
import type { ArchiveListing } from "./parse/openArchive";

export class ArchiveSession {
  readonly summary: ArchiveSummary;
  private readonly tree: FolderTree;

  constructor(
    bytes: Uint8Array,
    extension: string,
    name: string,
    private readonly listing: ArchiveListing = openArchive(bytes, extension, name),
  ) {
    const { tree, files, bytes: total, hasTimes } = buildTree(listing.entries);
    this.tree = tree;
    this.summary = {
      kind: listing.kind,
      files,
      bytes: total,
      hasTimes,
      empty: (tree.get("")?.length ?? 0) === 0,
    };
  }

  folder(key: string): FolderPage | null {
    return folderPage(this.tree, key);
  }

  read(path: string): Uint8Array | Promise<Uint8Array> {
    return this.listing.read(path);
  }
}
