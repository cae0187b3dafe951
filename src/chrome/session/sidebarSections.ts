import type { GroupRecord } from "./sessionRecord";

/** The least the sidebar needs of an open document. */
export interface ListedDoc {
  path: string;
  name: string;
}

/** Lower-cased words of the filter text, empty words dropped. */
export function filterWords(text: string): string[] {
  return text.toLowerCase().split(/\s+/).filter((w) => w !== "");
}

/** A name matches when it contains every word (only names, not folders). */
export function nameMatches(name: string, words: readonly string[]): boolean {
  const lower = name.toLowerCase();
  return words.every((w) => lower.includes(w));
}

export interface GroupSection<D> {
  group: GroupRecord;
  open: boolean;
  /** Matching members in group order. */
  docs: D[];
}

export interface SidebarSections<D> {
  pinned: D[];
  groups: GroupSection<D>[];
  rest: D[];
  restLabel: "Other files" | "Open documents";
  /** Filter words are set and nothing matches. */
  noMatch: boolean;
}

/** Splits the open documents into the sidebar's sections for a filter text. */
export function sidebarSections<D extends ListedDoc>(
  docs: readonly D[],
  pins: readonly string[],
  groups: readonly GroupRecord[],
  filter: string,
): SidebarSections<D> {
  const words = filterWords(filter);
  const byPath = new Map(docs.map((d) => [d.path, d]));
  const matching = (paths: readonly string[]): D[] =>
    paths
      .map((p) => byPath.get(p))
      .filter((d): d is D => d !== undefined && nameMatches(d.name, words));

  const pinned = matching(pins);
  const filtering = words.length > 0;
  const groupSections: GroupSection<D>[] = [];
  for (const group of groups) {
    const members = matching(group.paths);
    if (filtering && members.length === 0) continue;
    groupSections.push({
      group,
      open: !group.folded || filtering,
      docs: members,
    });
  }
  const placed = new Set([...pins, ...groups.flatMap((g) => g.paths)]);
  const rest = docs.filter(
    (d) => !placed.has(d.path) && nameMatches(d.name, words),
  );
  return {
    pinned,
    groups: groupSections,
    rest,
    restLabel:
      pins.length > 0 || groups.length > 0 ? "Other files" : "Open documents",
    noMatch:
      filtering &&
      pinned.length === 0 &&
      groupSections.length === 0 &&
      rest.length === 0,
  };
}

/** Paths of documents whose name another open document shares. */
export function sharedNamePaths(docs: readonly ListedDoc[]): Set<string> {
  const count = new Map<string, number>();
  for (const d of docs) count.set(d.name, (count.get(d.name) ?? 0) + 1);
  return new Set(
    docs.filter((d) => (count.get(d.name) ?? 0) > 1).map((d) => d.path),
  );
}
