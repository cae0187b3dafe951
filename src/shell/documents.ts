import type { DocumentRecord, ViewerRecord } from "../viewers/types";
import { normalizePath } from "../viewers/services/paths";

export const RECENT_LIMIT = 20;

/** Replaces the record with the same path in place, else appends it. */
export function addOrReplace(list: readonly DocumentRecord[], record: DocumentRecord): DocumentRecord[] {
  const at = list.findIndex((d) => d.path === record.path);
  if (at === -1) return [...list, record];
  return list.map((d, i) => (i === at ? record : d));
}

/** A stored recent list: an array of strings, else nothing. */
export function parseRecent(value: unknown): string[] {
  if (!Array.isArray(value) || !value.every((s) => typeof s === "string")) return [];
  return [...new Set((value as string[]).map(normalizePath))].slice(0, RECENT_LIMIT);
}

/** Puts the paths, in order, at the front of the recent list. */
export function pushRecent(list: readonly string[], paths: readonly string[]): string[] {
  const front = [...new Set(paths)];
  const seen = new Set(front);
  return [...front, ...list.filter((p) => !seen.has(p))].slice(0, RECENT_LIMIT);
}

/** "Markdown", "Image (PNG)", "EXE file" or "File". */
export function kindLabel(doc: Pick<DocumentRecord, "ext">, viewer: ViewerRecord | undefined): string {
  const ext = doc.ext.toUpperCase();
  if (!viewer) return ext ? `${ext} file` : "File";
  return viewer.extensions.length > 1 && ext ? `${viewer.label} (${ext})` : viewer.label;
}
