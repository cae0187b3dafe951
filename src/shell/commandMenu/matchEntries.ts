// Matching and ranking of command-menu entries (pure).

import type { IconSource } from "../../components";

export type CommandSection = "Open documents" | "Recent files" | "Actions";

export interface CommandEntry {
  id: string;
  title: string;
  /** A second line, searched with the title. */
  detail?: string;
  section: CommandSection;
  icon: IconSource;
  shortcut?: string;
  run: (beside: boolean) => void;
}

/** The query in lower case, split at white space, without empty words. */
export function queryWords(query: string): string[] {
  return query.toLowerCase().split(/\s+/).filter(Boolean);
}

/**
 * 0 when some word is in neither title nor detail; else 3 when the title
 * starts with the first word, 2 when it contains it, 1 otherwise (3 with no
 * words).
 */
export function scoreEntry(entry: Pick<CommandEntry, "title" | "detail">, words: readonly string[]): number {
  const title = entry.title.toLowerCase();
  const text = `${title} ${(entry.detail ?? "").toLowerCase()}`;
  if (!words.every((w) => text.includes(w))) return 0;
  const first = words[0] ?? "";
  if (title.startsWith(first)) return 3;
  if (title.includes(first)) return 2;
  return 1;
}

/**
 * The shown entries: sections in the order they first occur, each with its
 * matching entries by score (stable for equal scores).
 */
export function resultList<T extends Pick<CommandEntry, "title" | "detail" | "section">>(
  entries: readonly T[],
  query: string,
): T[] {
  const words = queryWords(query);
  const sections: string[] = [];
  const bySection = new Map<string, { entry: T; score: number }[]>();
  for (const entry of entries) {
    let list = bySection.get(entry.section);
    if (!list) {
      list = [];
      bySection.set(entry.section, list);
      sections.push(entry.section);
    }
    const score = scoreEntry(entry, words);
    if (score > 0) list.push({ entry, score });
  }
  return sections.flatMap((s) =>
    bySection
      .get(s)!
      .sort((a, b) => b.score - a.score)
      .map((x) => x.entry),
  );
}
