// Announcements: the record from the host, the stored state and the rules
// that pick the one to show.

export interface Announcement {
  id: string;
  style: string;
  kind: string;
  label: string | null;
  title: string;
  message: string | null;
  action: { label: string; url: string };
  starts: string | null;
  ends: string | null;
  plans: string[];
  countdown: boolean;
}

/** Ids live in arrays and a Map, so an id can never reach an object prototype. */
export interface AnnouncementState {
  dismissed: string[];
  later: Map<string, number>;
}

export const PLAN = "free";
export const POLL_MS = 21_600_000;
export const CLOCK_MS = 30_000;
export const DAY_MS = 86_400_000;
const MAX_DISMISSED = 50;

export function emptyState(): AnnouncementState {
  return { dismissed: [], later: new Map() };
}

/** The stored value {dismissed: [...], later: {id: time}} read safely. */
export function readState(value: unknown): AnnouncementState {
  if (typeof value !== "object" || value === null) return emptyState();
  const v = value as { dismissed?: unknown; later?: unknown };
  if (!Array.isArray(v.dismissed) || typeof v.later !== "object" || v.later === null)
    return emptyState();
  const later = new Map<string, number>();
  for (const [id, time] of Object.entries(v.later as object))
    if (typeof time === "number") later.set(id, time);
  return {
    dismissed: v.dismissed.filter((x): x is string => typeof x === "string"),
    later,
  };
}

/** The value to store; `later` written as a null-prototype object. */
export function storedState(state: AnnouncementState): unknown {
  const later: Record<string, number> = Object.create(null);
  for (const [id, time] of state.later) later[id] = time;
  return { dismissed: state.dismissed, later };
}

export function dismiss(state: AnnouncementState, id: string): AnnouncementState {
  const dismissed = [...state.dismissed.filter((x) => x !== id), id].slice(-MAX_DISMISSED);
  return { ...state, dismissed };
}

export function later(state: AnnouncementState, id: string, now: number): AnnouncementState {
  const next = new Map(state.later);
  next.set(id, now + DAY_MS);
  return { ...state, later: next };
}

/** Milliseconds of a date text, or null for none or one that does not parse. */
export function dateOf(text: string | null): number | null {
  if (!text) return null;
  const ms = Date.parse(text);
  return Number.isNaN(ms) ? null : ms;
}

export function pick(
  list: readonly Announcement[],
  now: number,
  state: AnnouncementState,
  plan = PLAN,
): Announcement | null {
  for (const a of list) {
    const starts = dateOf(a.starts);
    const ends = dateOf(a.ends);
    if (starts !== null && now < starts) continue;
    if (ends !== null && now >= ends) continue;
    if (a.plans.length > 0 && !a.plans.includes(plan)) continue;
    if (state.dismissed.includes(a.id)) continue;
    const until = state.later.get(a.id);
    if (until !== undefined && until > now) continue;
    return a;
  }
  return null;
}

export function countdownText(a: Announcement, now: number): string | null {
  if (!a.countdown) return null;
  const ends = dateOf(a.ends);
  if (ends === null) return null;
  const r = ends - now;
  if (r <= 0 || r > DAY_MS) return null;
  const h = Math.floor(r / 3_600_000);
  const m = Math.floor((r % 3_600_000) / 60_000);
  return h > 0 ? `${h}h ${m}m left` : `${Math.max(m, 1)}m left`;
}

export function kindClass(kind: string): string {
  return kind === "sale" || kind === "news" || kind === "last-day" ? kind : "news";
}
