// Reading progress and the table-of-contents entry in effect, worked out
// from section sizes and the entries' targets. No DOM here: the caller says
// where a fragment lies.

export interface SectionInfo {
  size?: number;
  linear?: string;
}

/** Each section's weight: its file size, 0 when not linear or unsized. */
export function sectionSizes(sections: readonly SectionInfo[]): number[] {
  return sections.map((s) => (s.linear === "no" || !(s.size && s.size > 0) ? 0 : s.size));
}

/**
 * The position of the end of the visible page in the book, from 0 to 1.
 * A book whose sections all weigh 0 counts each section alike, instead of
 * dividing by zero.
 */
export function bookFraction(sizes: readonly number[], index: number, fraction: number, pageSize: number): number {
  let weights = sizes;
  if (sizes.reduce((a, b) => a + b, 0) <= 0) weights = sizes.map(() => 1);
  const total = weights.reduce((a, b) => a + b, 0);
  if (total <= 0) return 0;
  let before = 0;
  for (let i = 0; i < index && i < weights.length; i++) before += weights[i]!;
  let within = fraction + pageSize;
  if (!Number.isFinite(within)) within = 1;
  within = Math.min(1, Math.max(0, within));
  return Math.min(1, Math.max(0, (before + within * (weights[index] ?? 0)) / total));
}

export interface TocItem {
  label?: string;
  href?: string;
  subitems?: TocItem[] | null;
}

export interface TocEntry {
  /** Depth-first number from 0. */
  id: number;
  label: string;
  href: string | null;
  depth: number;
}

export function flattenToc(toc: readonly TocItem[] | undefined): TocEntry[] {
  const out: TocEntry[] = [];
  const walk = (items: readonly TocItem[], depth: number) => {
    for (const item of items) {
      out.push({ id: out.length, label: (item.label ?? "").trim(), href: item.href ?? null, depth });
      if (item.subitems?.length) walk(item.subitems, depth + 1);
    }
  };
  walk(toc ?? [], 0);
  return out;
}

export interface GroupEntry {
  id: number;
  fragment: string | null;
}

export interface SectionGroup {
  entries: GroupEntry[];
  /** The group belongs to an earlier section. */
  inherited: boolean;
}

/**
 * Groups the entries by the section their link points into. A section
 * without entries of its own takes the group of the nearest earlier one.
 */
export function groupToc(
  entries: readonly TocEntry[],
  sectionOf: (href: string) => number | null,
  sectionCount: number,
): (SectionGroup | null)[] {
  const own = new Map<number, GroupEntry[]>();
  for (const entry of entries) {
    if (!entry.href) continue;
    const index = sectionOf(entry.href);
    if (index === null || index < 0) continue;
    const cut = entry.href.indexOf("#");
    const fragment = cut < 0 ? null : entry.href.slice(cut + 1) || null;
    const list = own.get(index) ?? [];
    list.push({ id: entry.id, fragment });
    own.set(index, list);
  }
  const groups: (SectionGroup | null)[] = [];
  let last: SectionGroup | null = null;
  for (let i = 0; i < sectionCount; i++) {
    const list = own.get(i);
    if (list) {
      last = { entries: list, inherited: false };
      groups.push(last);
    } else {
      groups.push(last && { entries: last.entries, inherited: true });
    }
  }
  return groups;
}

/**
 * The entry in effect in a section: the last whose fragment lies at or
 * before the start of the visible range; when the range starts before all
 * of them, the entry before the group. `atOrBefore` answers for a fragment
 * (null when it cannot be found); it is null when there is no range.
 */
export function entryInEffect(
  group: SectionGroup | null,
  atOrBefore: ((fragment: string) => boolean | null) | null,
): number | null {
  if (!group || group.entries.length === 0) return null;
  const first = group.entries[0]!;
  if (group.inherited) return group.entries[group.entries.length - 1]!.id;
  if (!atOrBefore || (group.entries.length === 1 && first.fragment === null)) return first.id;
  let found: number | null = null;
  for (const entry of group.entries) {
    const reached = entry.fragment === null ? true : atOrBefore(entry.fragment);
    if (reached) found = entry.id;
  }
  if (found !== null) return found;
  return first.id > 0 ? first.id - 1 : first.id;
}
