// The viewer registry. A viewer registers itself by existing: its folder
// src/viewers/<id>/ has an index.ts that exports `viewer`, made with
// defineViewer(id, Component). Each module loads on first use, so every
// viewer is its own chunk; the ids, labels and extensions come from the
// table, which is known before any viewer is loaded.

import { lazyViewer } from "./lazyViewer";
import type { ViewerModule } from "./lazyViewer";
import type { DocumentRecord, ViewerRecord } from "./types";
import { VIEWER_IDS, VIEWER_TABLE } from "./viewerTable";
import type { ViewerId } from "./viewerTable";

const modules = import.meta.glob<ViewerModule>("./*/index.{ts,tsx}");
// A viewer whose engine is slow to start may start it before it is shown.
const engines = import.meta.glob<{ preload?: (path: string) => Promise<void>; warmUp?: () => Promise<void> }>(
  "./*/preload.ts",
  { eager: true },
);

function folderId(key: string): string {
  return key.split("/")[1] ?? "";
}

/** Ids whose viewer module exists in this build. */
export function presentViewerIds(keys: Iterable<string>): Set<ViewerId> {
  const ids = new Set<ViewerId>();
  for (const key of keys) {
    const id = folderId(key);
    if ((VIEWER_IDS as readonly string[]).includes(id)) ids.add(id as ViewerId);
  }
  return ids;
}

const present = presentViewerIds(Object.keys(modules));
const loaders = new Map<string, () => Promise<unknown>>();

/**
 * Records of the viewers that exist, in registry order. A kind whose viewer
 * is not built is absent: its files take the unclaimed road of viewerFor.
 */
export const viewers: readonly ViewerRecord[] = VIEWER_TABLE.filter((info) =>
  present.has(info.id),
).map((info) => {
  const key = Object.keys(modules).find((k) => folderId(k) === info.id)!;
  const { Component, load } = lazyViewer(modules[key]!);
  loaders.set(info.id, load);
  return { ...info, Component };
});

export interface ExtensionClaims {
  id: string;
  extensions: readonly string[];
}

/**
 * Maps each extension to the first viewer that claims it; a later claim is
 * ignored with a warning.
 */
export function buildExtensionMap<T extends ExtensionClaims>(
  list: readonly T[],
  warn: (message: string) => void = console.warn,
): Map<string, T> {
  const map = new Map<string, T>();
  for (const v of list) {
    for (const ext of v.extensions) {
      const first = map.get(ext);
      if (first) {
        warn(`.${ext} is claimed by both ${first.id} and ${v.id}. Using ${first.id}.`);
        continue;
      }
      map.set(ext, v);
    }
  }
  return map;
}

type Lookup<T> = (doc: Pick<DocumentRecord, "ext" | "isText"> | null | undefined) => T | undefined;

/**
 * The viewer that claims the extension; for an unclaimed extension the text
 * viewer when the document looks like text; otherwise none.
 */
export function makeViewerLookup<T extends ExtensionClaims>(list: readonly T[]): Lookup<T> {
  const byExtension = buildExtensionMap(list);
  const text = list.find((v) => v.id === "text");
  return (doc) => {
    if (!doc) return undefined;
    return byExtension.get(doc.ext) ?? (doc.isText ? text : undefined);
  };
}

export const viewerFor: Lookup<ViewerRecord> = makeViewerLookup(viewers);

/**
 * Starts loading the viewer of a document at `path` (extension `ext`) before
 * the document is shown; the view then finds its module loaded or on the way.
 * Resolves once the viewer's engine, if it starts one, is in; never rejects.
 */
export async function preloadViewer(ext: string, path: string): Promise<void> {
  const id = viewerFor({ ext, isText: false })?.id;
  if (!id) return;
  const engine = engines[`./${id}/preload.ts`]?.preload?.(path);
  loaders.get(id)?.().catch(() => {});
  await engine;
}

/**
 * Loads the module of viewer `id` and readies its engine where it has one,
 * ahead of its first document. Resolves when done; never rejects.
 */
export async function warmUpViewer(id: string): Promise<void> {
  await loaders.get(id)?.().catch(() => {});
  await engines[`./${id}/preload.ts`]?.warmUp?.().catch(() => {});
}
