import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { breakStorage } from "../test/environment";
import { defaultAppearance, isAppearance } from "./appearance";
import { hadStoredKeys } from "./flags";
import {
  isBoolean,
  isStringArray,
  readStored,
  removeStored,
  useStored,
  writeStored,
  type Check,
} from "./storage";

afterEach(() => {
  vi.unstubAllGlobals();
  localStorage.clear();
});

const DEFAULT_APPEARANCE = defaultAppearance("X11; Linux");
const isZoomStep = (v: unknown): v is number =>
  [0.5, 0.67, 0.75, 0.85, 1, 1.15, 1.3, 1.5, 1.75, 2, 2.5, 3].includes(v as number);

type Case = [name: string, stored: string | null, fallback: unknown, check: Check<unknown>, reads: unknown];

describe("readStored", () => {
  // [key, stored text (null: missing), fallback, check, reads as]
  const cases: Case[] = [
    ["appearance", null, DEFAULT_APPEARANCE, isAppearance, DEFAULT_APPEARANCE],
    ["appearance", "{not json", DEFAULT_APPEARANCE, isAppearance, DEFAULT_APPEARANCE],
    ["appearance", "null", DEFAULT_APPEARANCE, isAppearance, DEFAULT_APPEARANCE],
    ["appearance", "[]", DEFAULT_APPEARANCE, isAppearance, DEFAULT_APPEARANCE],
    ["appearance", '"dark"', DEFAULT_APPEARANCE, isAppearance, DEFAULT_APPEARANCE],
    ["appearance", '{"style":"mac","scheme":"dark"}', DEFAULT_APPEARANCE, isAppearance, DEFAULT_APPEARANCE],
    ["appearance", '{"style":"kde","scheme":"dark","accent":"blue"}', DEFAULT_APPEARANCE, isAppearance, DEFAULT_APPEARANCE],
    ["appearance", '{"style":"mac","scheme":"Dark","accent":"blue"}', DEFAULT_APPEARANCE, isAppearance, DEFAULT_APPEARANCE],
    ["appearance", '{"style":"mac","scheme":"dim","accent":"teal"}', DEFAULT_APPEARANCE, isAppearance, DEFAULT_APPEARANCE],
    ["appearance", '{"style":"mac","scheme":"dim","accent":"green","x":1}', DEFAULT_APPEARANCE, isAppearance, { style: "mac", scheme: "dim", accent: "green", x: 1 }],
    ["appearance", '{"style":"gnome","scheme":"system","accent":"graphite"}', DEFAULT_APPEARANCE, isAppearance, { style: "gnome", scheme: "system", accent: "graphite" }],
    ["zoom", "1.1", 1, isZoomStep, 1],
    ["zoom", '"1.5"', 1, isZoomStep, 1],
    ["zoom", "", 1, isZoomStep, 1],
    ["zoom", "1.5", 1, isZoomStep, 1.5],
    ["sidebar", '"false"', true, isBoolean, true],
    ["sidebar", "0", true, isBoolean, true],
    ["sidebar", "false", true, isBoolean, false],
    ["recent", '["/a.txt", 3]', [], isStringArray, []],
    ["recent", '{"0":"/a.txt"}', [], isStringArray, []],
    ["recent", '["/a.txt","/b.md"]', [], isStringArray, ["/a.txt", "/b.md"]],
  ];

  it.each(cases)("%s stored as %j reads as expected", (name, stored, fallback, check, want) => {
    if (stored !== null) localStorage.setItem(`quillfern.${name}`, stored);
    expect(readStored(name, fallback, check)).toEqual(want);
  });

  it("reads only its own prefixed key", () => {
    localStorage.setItem("sidebar", "false");
    expect(readStored("sidebar", true, isBoolean)).toBe(true);
  });
});

describe("with local storage unavailable", () => {
  it("reads fall back, writes and removals do not throw, the user is new", () => {
    breakStorage();
    expect(readStored("zoom", 1, isZoomStep)).toBe(1);
    expect(() => writeStored("zoom", 2)).not.toThrow();
    expect(() => removeStored("pop.")).not.toThrow();
    expect(hadStoredKeys()).toBe(false);
  });
});

describe("writeStored and removeStored", () => {
  it("writes the JSON text and ignores a full storage", () => {
    writeStored("session", { paths: ["/a"], pins: [], groups: [] });
    expect(localStorage.getItem("quillfern.session")).toBe('{"paths":["/a"],"pins":[],"groups":[]}');
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = () => {
      throw new DOMException("full", "QuotaExceededError");
    };
    try {
      expect(() => writeStored("zoom", 2)).not.toThrow();
    } finally {
      Storage.prototype.setItem = setItem;
    }
  });

  it("removes every key with the prefix and nothing else", () => {
    for (const key of ["quillfern.pop.pop-1", "quillfern.pop.pop-2", "quillfern.popular", "other.pop.x", "quillfern.zoom"]) {
      localStorage.setItem(key, "1");
    }
    removeStored("pop.");
    const left = Array.from({ length: localStorage.length }, (_, i) => localStorage.key(i)).sort();
    expect(left).toEqual(["other.pop.x", "quillfern.popular", "quillfern.zoom"]);
  });
});

describe("existing-user flag", () => {
  // [keys in storage, existing user]
  it.each([
    [[], false],
    [["other.key", "quillfern"], false],
    [["other.key", "quillfern.zoom"], true],
  ] as const)("storage %j gives %s", (keys, want) => {
    for (const key of keys) localStorage.setItem(key, "1");
    expect(hadStoredKeys()).toBe(want);
  });
});

describe("useStored", () => {
  it("starts from the stored value, writes it once at start and after each change", () => {
    localStorage.setItem("quillfern.sidebar", '"yes"');
    let set: (v: boolean) => void = () => {};
    function Probe() {
      const [shown, setShown] = useStored("sidebar", true, isBoolean);
      set = setShown;
      return <span>{String(shown)}</span>;
    }
    const view = render(<Probe />);
    expect(view.container.textContent).toBe("true");
    expect(localStorage.getItem("quillfern.sidebar")).toBe("true");
    act(() => set(false));
    expect(view.container.textContent).toBe("false");
    expect(localStorage.getItem("quillfern.sidebar")).toBe("false");
  });
});
