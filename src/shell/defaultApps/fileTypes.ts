// The host's answer about default apps.

export interface FileType {
  ext: string;
  ours: boolean;
}

export interface FileTypeGroup {
  name: string;
  types: FileType[];
}

export interface FileTypes {
  how: string;
  asksEach: boolean;
  blocked: string | null;
  groups: FileTypeGroup[];
}

/** A host answer as `FileTypes`; what is not one counts as no groups. */
export function asFileTypes(value: unknown): FileTypes {
  const v = (value ?? {}) as Partial<FileTypes>;
  const groups = Array.isArray(v.groups)
    ? v.groups.filter(
        (g): g is FileTypeGroup => typeof g?.name === "string" && Array.isArray(g.types),
      )
    : [];
  return { how: "settings", asksEach: false, blocked: null, ...v, groups };
}

/** The number of types that open in the program. */
export function oursCount(types: FileTypes): number {
  return types.groups.reduce((n, g) => n + g.types.filter((t) => t.ours).length, 0);
}

export function anyOurs(types: FileTypes): boolean {
  return oursCount(types) > 0;
}

/** A large group shows its first types until asked for all. */
export const LARGE_GROUP = 20;
export const FIRST_TYPES = 12;

/** The chips a type list shows for its search text and show-all choice. */
export function visibleTypes(types: readonly FileType[], search: string, showAll: boolean): FileType[] {
  const query = typeQuery(search);
  if (query) return types.filter((t) => t.ext.includes(query));
  if (types.length > LARGE_GROUP && !showAll) return types.slice(0, FIRST_TYPES);
  return [...types];
}

/** The search text trimmed, lower-cased and without one leading ".". */
export function typeQuery(search: string): string {
  const q = search.trim().toLowerCase();
  return q.startsWith(".") ? q.slice(1) : q;
}
