import { describe, expect, it } from "vitest";

import {
  type Announcement,
  countdownText,
  dismiss,
  emptyState,
  kindClass,
  later,
  pick,
  readState,
  storedState,
} from "./pick";
import { announcement } from "./announcementFixture";

const NOW = Date.parse("2026-06-01T12:00:00Z");

const a = announcement;

describe("pick", () => {
  it.each([
    ["plans pro", a("x", { plans: ["pro"] }), false],
    ["plans free and pro", a("x", { plans: ["free", "pro"] }), true],
    ["starts in the future", a("x", { starts: "2026-06-01T12:00:30Z" }), false],
    ["starts now", a("x", { starts: "2026-06-01T12:00:00Z" }), true],
    ["ended", a("x", { ends: "2026-06-01T12:00:00Z" }), false],
    ["bad dates count as none", a("x", { starts: "soon", ends: "" }), true],
  ])("%s", (_, item, shown) => {
    expect(pick([item], NOW, emptyState())?.id ?? null).toBe(shown ? "x" : null);
  });

  it("shows the next in list order after a dismissal, and the oldest again after 51", () => {
    const list = [a("one"), a("two")];
    let state = dismiss(emptyState(), "one");
    expect(pick(list, NOW, state)?.id).toBe("two");
    for (let i = 0; i < 50; i++) state = dismiss(state, "other" + i);
    expect(state.dismissed).toHaveLength(50);
    expect(pick(list, NOW, state)?.id).toBe("one");
  });

  it("waits a day after later", () => {
    const state = later(emptyState(), "one", NOW);
    expect(pick([a("one")], NOW + 86_399_999, state)).toBeNull();
    expect(pick([a("one")], NOW + 86_400_000, state)?.id).toBe("one");
  });

  it("keeps prototype-like ids inert", () => {
    const state = readState(JSON.parse('{"dismissed":[],"later":{"__proto__":9e15,"constructor":9e15}}'));
    const list = [a("__proto__"), a("constructor"), a("toString")];
    expect(pick(list, NOW, state)?.id).toBe("toString");
    const next = later(state, "__proto__", NOW);
    const stored = JSON.parse(JSON.stringify(storedState(next)));
    expect(Object.getPrototypeOf(readState(stored).later)).toBe(Map.prototype);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });

  it.each([null, 1, { dismissed: {}, later: {} }, { dismissed: [], later: null }])(
    "a stored %j starts empty",
    (value) => expect(readState(value)).toEqual(emptyState()),
  );
});

describe("countdownText", () => {
  const ends = (ms: number) => a("x", { countdown: true, ends: new Date(NOW + ms).toISOString() });
  it.each([
    [90 * 60_000, "1h 30m left"],
    [30_000, "1m left"],
    [25 * 3_600_000, null],
    [0, null],
  ])("%d ms before the end", (ms, text) => expect(countdownText(ends(ms), NOW)).toBe(text));
  it("needs countdown on", () =>
    expect(countdownText(a("x", { ends: new Date(NOW + 60_000).toISOString() }), NOW)).toBeNull());
});

it.each([
  ["sale", "sale"],
  ["last-day", "last-day"],
  ["promo", "news"],
])("kind %s gets the class %s", (kind, cls) => expect(kindClass(kind)).toBe(cls));
