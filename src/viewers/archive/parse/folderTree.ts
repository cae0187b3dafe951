// The folder tree the archive view walks: every folder named by an entry or
// implied by a deeper path, with its children sorted folders first, then by
// a natural, locale-aware name order.

import type { ArchiveEntry } from "./openArchive";

export interface TreeChild {
  name: string;
  /** For files the entry's own path (what `read` takes); for folders the folder's key. */
  path: string;
  dir: boolean;
  size: number;
  modified?: number;
}

/** Folder key ("" for the top) to its children. */
export type FolderTree = Map<string, TreeChild[]>;

export interface TreeSummary {
  tree: FolderTree;
  files: number;
  bytes: number;
  /** Some entry has a modification time after 1970-01-01 00:00:00. */
  hasTimes: boolean;
}

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

export function compareChildren(a: TreeChild, b: TreeChild): number {
  if (a.dir !== b.dir) return a.dir ? -1 : 1;
  return collator.compare(a.name, b.name);
}

/** The folder above `folder`; the top for a top-level folder. */
export function parentFolder(folder: string): string {
  const cut = folder.lastIndexOf("/");
  return cut < 0 ? "" : folder.slice(0, cut);
}

/**
 * Builds the tree. Empty path components are dropped, so an entry named ""
 * or "/" (which has no name of its own) is left out instead of colliding
 * with the top folder. A later entry with the same path replaces an earlier.
 */
export function buildTree(entries: readonly ArchiveEntry[]): TreeSummary {
  const folders = new Map<string, Map<string, TreeChild>>([["", new Map()]]);
  const ensure = (parts: string[]): void => {
    let key = "";
    for (const part of parts) {
      const child = key === "" ? part : `${key}/${part}`;
      if (!folders.has(child)) {
        folders.set(child, new Map());
        const siblings = folders.get(key)!;
        if (!siblings.get(part)?.dir) siblings.set(part, { name: part, path: child, dir: true, size: 0 });
      }
      key = child;
    }
  };
  let hasTimes = false;
  for (const entry of entries) {
    const parts = entry.path.split("/").filter((p) => p !== "");
    if (parts.length === 0) continue;
    const name = parts.pop()!;
    ensure(parts);
    const folder = parts.join("/");
    if ((entry.modified ?? 0) > 0) hasTimes = true;
    if (entry.dir) {
      ensure([...parts, name]);
      const child = folders.get(folder)!.get(name)!;
      child.modified = entry.modified;
    } else {
      folders.get(folder)!.set(name, {
        name,
        path: entry.path,
        dir: false,
        size: entry.size,
        modified: entry.modified,
      });
    }
  }
  const tree: FolderTree = new Map();
  let files = 0;
  let bytes = 0;
  for (const [key, children] of folders) {
    const list = [...children.values()].sort(compareChildren);
    for (const child of list) {
      if (!child.dir) {
        files++;
        bytes += child.size;
      }
    }
    tree.set(key, list);
  }
  return { tree, files, bytes, hasTimes };
}
