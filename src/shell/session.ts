// The saved session (open documents, pins, groups) and the rules that keep
// pins and groups consistent with the open documents.

import { emptySession, isSessionRecord } from "../chrome/session/sessionRecord";
import type { GroupRecord, SessionRecord } from "../chrome/session/sessionRecord";
import { normalizePath } from "../viewers/services/paths";
import type { DocumentRecord } from "../viewers/types";

/** The stored value when it has the session's shape, else the empty record. */
export function parseSession(value: unknown): SessionRecord {
  if (!isSessionRecord(value)) return emptySession();
  return {
    paths: value.paths.map(normalizePath),
    pins: value.pins.map(normalizePath),
    groups: value.groups.map((g) => ({ ...g, paths: g.paths.map(normalizePath), folded: g.folded === true })),
  };
}

/**
 * Brings pins and groups back to what the sidebar can hold: only open paths,
 * each pinned or in one group or neither (first claim wins, pins first), no
 * group twice, no empty group.
 */
export function tidyPinsAndGroups(
  openPaths: Iterable<string>,
  pins: readonly string[],
  groups: readonly GroupRecord[],
): { pins: string[]; groups: GroupRecord[] } {
  const open = new Set(openPaths);
  const claimed = new Set<string>();
  const claim = (p: string) => {
    if (!open.has(p) || claimed.has(p)) return false;
    claimed.add(p);
    return true;
  };
  const keptPins = pins.filter(claim);
  const ids = new Set<string>();
  const keptGroups: GroupRecord[] = [];
  for (const g of groups) {
    if (ids.has(g.id)) continue;
    ids.add(g.id);
    const paths = g.paths.filter(claim);
    if (paths.length) keptGroups.push(paths.length === g.paths.length ? g : { ...g, paths });
  }
  return { pins: keptPins, groups: keptGroups };
}

export interface RestoredSession {
  documents: DocumentRecord[];
  pins: string[];
  groups: GroupRecord[];
  /** Paths that came back from the saved session. */
  restored: string[];
  missing: number;
  /** The document to show when the focused pane is still empty. */
  show: string | null;
}

/**
 * Merges the answers for a saved session into the documents opened meanwhile.
 * `answers` holds, for each saved path, its record or null when it is gone.
 */
export function restoreSession(
  saved: SessionRecord,
  answers: ReadonlyMap<string, DocumentRecord | null>,
  openNow: readonly DocumentRecord[],
): RestoredSession {
  const savedPaths = [...new Set(saved.paths)];
  const records = savedPaths.flatMap((p) => {
    const r = answers.get(p);
    return r ? [r] : [];
  });
  const missing = savedPaths.length - records.length;
  const openSet = new Set(openNow.map((d) => d.path));
  const documents = [...records.filter((r) => !openSet.has(r.path)), ...openNow];
  const restored = records.map((r) => r.path);
  const restoredSet = new Set(restored);
  const { pins, groups } = tidyPinsAndGroups(
    documents.map((d) => d.path),
    saved.pins.filter((p) => restoredSet.has(p)),
    saved.groups.map((g) => ({ ...g, paths: g.paths.filter((p) => restoredSet.has(p)) })),
  );
  const show = pins[0] ?? restored[0] ?? null;
  return { documents, pins, groups, restored, missing, show };
}

export function missingFilesText(n: number): string {
  return n === 1
    ? "1 saved file couldn't be found. It may have moved."
    : `${n} saved files couldn't be found. They may have moved.`;
}
