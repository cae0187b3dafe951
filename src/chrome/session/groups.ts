import type { GroupRecord } from "./sessionRecord";

export interface GroupColor {
  id: string;
  label: string;
  value: string;
}

/** Group colours in palette order. */
export const GROUP_COLORS: readonly GroupColor[] = [
  { id: "purple", label: "Purple", value: "#7f77dd" },
  { id: "teal", label: "Teal", value: "#1d9e75" },
  { id: "coral", label: "Coral", value: "#d85a30" },
  { id: "pink", label: "Pink", value: "#d4537e" },
  { id: "blue", label: "Blue", value: "#378add" },
  { id: "amber", label: "Amber", value: "#ba7517" },
  { id: "gray", label: "Gray", value: "#888780" },
];

/** An unknown colour id draws in the first palette colour. */
export function groupColorValue(id: string): string {
  return (GROUP_COLORS.find((c) => c.id === id) ?? GROUP_COLORS[0]).value;
}

let groupCounter = 0;

export function newGroupId(now: number = Date.now()): string {
  return `g${now}-${groupCounter++}`;
}

/** Pins and groups, the two things the sidebar's operations change. */
export interface Arrangement {
  pins: string[];
  groups: GroupRecord[];
}

/** Removes the paths from every group and drops groups left empty. */
export function prune(
  groups: readonly GroupRecord[],
  paths: readonly string[],
): GroupRecord[] {
  if (paths.length === 0) return [...groups];
  const gone = new Set(paths);
  const out: GroupRecord[] = [];
  for (const g of groups) {
    const kept = g.paths.filter((p) => !gone.has(p));
    if (kept.length === 0) continue;
    out.push(kept.length === g.paths.length ? g : { ...g, paths: kept });
  }
  return out;
}

/** Colour of a new group: the first unused palette colour, else by count. */
export function nextGroupColor(groups: readonly GroupRecord[]): string {
  const used = new Set(groups.map((g) => g.color));
  const free = GROUP_COLORS.find((c) => !used.has(c.id));
  return (free ?? GROUP_COLORS[groups.length % GROUP_COLORS.length]).id;
}

export function newGroup(
  groups: readonly GroupRecord[],
  paths: readonly string[],
  id: string = newGroupId(),
): GroupRecord {
  return {
    id,
    name: "New group",
    color: nextGroupColor(groups),
    folded: false,
    paths: [...paths],
  };
}

export function pin(a: Arrangement, path: string, on: boolean): Arrangement {
  const others = a.pins.filter((p) => p !== path);
  if (!on) return { pins: others, groups: [...a.groups] };
  return { pins: [...others, path], groups: prune(a.groups, [path]) };
}

/**
 * Moves a path into a group, or into a new group of its own when `groupId`
 * is null. `created` names the new group so its renaming can start.
 */
export function moveToGroup(
  a: Arrangement,
  path: string,
  groupId: string | null,
  id?: string,
): Arrangement & { created?: string } {
  const groups = prune(a.groups, [path]);
  const pins = a.pins.filter((p) => p !== path);
  if (groupId === null) {
    const group = newGroup(groups, [path], id);
    return { pins, groups: [...groups, group], created: group.id };
  }
  return {
    pins,
    groups: groups.map((g) =>
      g.id === groupId ? { ...g, paths: [...g.paths, path] } : g,
    ),
  };
}

export function updateGroup(
  groups: readonly GroupRecord[],
  id: string,
  fields: Partial<Pick<GroupRecord, "name" | "color" | "folded">>,
): GroupRecord[] {
  return groups.map((g) => (g.id === id ? { ...g, ...fields } : g));
}

export function ungroup(
  groups: readonly GroupRecord[],
  id: string,
): GroupRecord[] {
  return groups.filter((g) => g.id !== id);
}

/** The name a rename ends with: trimmed, or the old one when blank. */
export function renamedTo(oldName: string, text: string): string {
  const trimmed = text.trim();
  return trimmed === "" ? oldName : trimmed;
}
