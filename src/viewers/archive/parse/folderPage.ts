// One folder's children in a compact form that crosses from the worker to
// the window cheaply (a few strings and typed arrays, not one object per
// child), and is turned back into rows only for the rows drawn.

import type { FolderTree, TreeChild } from "./folderTree";

export interface FolderPage {
  count: number;
  /** Names joined by NUL. */
  names: string;
  /** Paths joined by NUL. */
  paths: string;
  dirs: Uint8Array;
  sizes: Float64Array;
  /** 0 where there is no time. */
  modified: Float64Array;
}

export function packFolder(children: readonly TreeChild[]): FolderPage {
  const count = children.length;
  const dirs = new Uint8Array(count);
  const sizes = new Float64Array(count);
  const modified = new Float64Array(count);
  children.forEach((c, i) => {
    dirs[i] = c.dir ? 1 : 0;
    sizes[i] = c.size;
    modified[i] = c.modified ?? 0;
  });
  return {
    count,
    names: children.map((c) => c.name).join("\0"),
    paths: children.map((c) => c.path).join("\0"),
    dirs,
    sizes,
    modified,
  };
}

/** The folder's page, or null when the tree has no such folder. */
export function folderPage(tree: FolderTree, folder: string): FolderPage | null {
  const children = tree.get(folder);
  return children ? packFolder(children) : null;
}

export interface FolderRows {
  count: number;
  row(i: number): TreeChild;
}

export function unpackFolder(page: FolderPage): FolderRows {
  const names = page.count === 0 ? [] : page.names.split("\0");
  const paths = page.count === 0 ? [] : page.paths.split("\0");
  return {
    count: page.count,
    row: (i) => ({
      name: names[i]!,
      path: paths[i]!,
      dir: page.dirs[i] === 1,
      size: page.sizes[i]!,
      modified: page.modified[i] || undefined,
    }),
  };
}
