/** A user-made group of open documents in the sidebar. */
export interface GroupRecord {
  id: string;
  name: string;
  color: string;
  folded: boolean;
  paths: string[];
}

/** What `quillfern.session` holds: open documents, pins and groups. */
export interface SessionRecord {
  paths: string[];
  pins: string[];
  groups: GroupRecord[];
}

export function emptySession(): SessionRecord {
  return { paths: [], pins: [], groups: [] };
}

function isStringArray(value: unknown): value is string[] {
  return Array.isArray(value) && value.every((v) => typeof v === "string");
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** Shape check of one group; `folded` is deliberately not examined. */
export function isGroupRecord(value: unknown): value is GroupRecord {
  return (
    isObject(value) &&
    typeof value.id === "string" &&
    typeof value.name === "string" &&
    typeof value.color === "string" &&
    isStringArray(value.paths)
  );
}

/** Shape check used when the stored session is read. */
export function isSessionRecord(value: unknown): value is SessionRecord {
  return (
    isObject(value) &&
    isStringArray(value.paths) &&
    isStringArray(value.pins) &&
    Array.isArray(value.groups) &&
    value.groups.every(isGroupRecord)
  );
}
