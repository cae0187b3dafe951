import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost } from "../platform/fakeHost";
import { setHostBridge } from "../platform";
import { USER_AGENTS, fakeColorScheme, setUserAgent } from "../test/environment";
import {
  ACCENTS,
  SCHEMES,
  STYLES,
  appearanceAttributes,
  applyAppearance,
  readAppearance,
  type Appearance,
} from "./appearance";
import { resetAppearanceState, setAppearance, useAppearance } from "./useAppearance";

// The page's own inline script, run as the page runs it.
const html = readFileSync(resolve(process.cwd(), "index.html"), "utf8");
const prePaint = /<script>([\s\S]*?)<\/script>/.exec(html)![1]!;
const runPrePaint = () => new Function(prePaint)();

const ATTRS = ["data-style", "data-accent", "data-scheme", "data-theme"];
const root = document.documentElement;
const attrsOfPage = () => Object.fromEntries(ATTRS.map((a) => [a, root.getAttribute(a)]));

let restoreAgent = () => {};
beforeEach(() => {
  restoreAgent = setUserAgent(USER_AGENTS.linux);
});
afterEach(() => {
  vi.unstubAllGlobals();
  restoreAgent();
  resetAppearanceState();
  setHostBridge(undefined);
  localStorage.clear();
  for (const a of [...ATTRS, "data-platform"]) root.removeAttribute(a);
});

describe("pre-paint script and appearance code agree", () => {
  const records: [Appearance, boolean][] = [];
  for (const { id: style } of STYLES)
    for (const { id: scheme } of SCHEMES)
      for (const { id: accent } of ACCENTS)
        for (const dark of [false, true]) records.push([{ style, scheme, accent }, dark]);

  it.each(records)("%j with a dark system: %s", (record, dark) => {
    fakeColorScheme(dark);
    localStorage.setItem("quillfern.appearance", JSON.stringify(record));
    runPrePaint();
    const painted = attrsOfPage();
    expect(painted).toEqual(appearanceAttributes(readAppearance(), dark));
    for (const a of ATTRS) root.removeAttribute(a);
    applyAppearance(readAppearance(), dark);
    expect(attrsOfPage()).toEqual(painted);
  });
});

describe("pre-paint script falls back field by field", () => {
  // [user agent, system dark, stored text (null: missing), painted attributes]
  const cases: [keyof typeof USER_AGENTS, boolean, string | null, string[]][] = [
    ["windows", true, null, ["windows", "coral", "dark", "dark"]],
    ["mac", false, null, ["mac", "coral", "light", "light"]],
    ["linux", false, "{broken", ["gnome", "coral", "light", "light"]],
    ["linux", true, "null", ["gnome", "coral", "dark", "dark"]],
    ["linux", false, '{"scheme":"dim"}', ["gnome", "coral", "dim", "dark"]],
    ["windows", false, '{"style":"mac","scheme":"dark"}', ["mac", "coral", "dark", "dark"]],
    ["linux", true, '{"scheme":"system","accent":"green"}', ["gnome", "green", "dark", "dark"]],
  ];

  it.each(cases)("%s, dark %s, stored %s", (agent, dark, stored, want) => {
    restoreAgent();
    restoreAgent = setUserAgent(USER_AGENTS[agent]);
    fakeColorScheme(dark);
    if (stored !== null) localStorage.setItem("quillfern.appearance", stored);
    runPrePaint();
    expect(ATTRS.map((a) => root.getAttribute(a))).toEqual(want);
  });

  it("paints a record without an accent that the interface then replaces by the default", () => {
    fakeColorScheme(false);
    localStorage.setItem("quillfern.appearance", '{"style":"mac","scheme":"dark"}');
    runPrePaint();
    expect(root.getAttribute("data-scheme")).toBe("dark");
    expect(readAppearance()).toEqual({ style: "gnome", scheme: "system", accent: "coral" });
  });

  it("survives storage that refuses to be read", () => {
    fakeColorScheme(true);
    vi.stubGlobal("localStorage", {
      getItem() {
        throw new DOMException("denied", "SecurityError");
      },
    });
    expect(runPrePaint).not.toThrow();
    expect(ATTRS.map((a) => root.getAttribute(a))).toEqual(["gnome", "coral", "dark", "dark"]);
  });
});

describe("native window theme", () => {
  // [scheme, system dark, value sent to set_theme]
  it.each([
    ["system", true, null],
    ["light", true, "light"],
    ["dim", false, "dark"],
    ["dark", false, "dark"],
  ] as const)("scheme %s (dark system %s) sets %j", async (scheme, dark, want) => {
    const host = installFakeHost();
    applyAppearance({ style: "gnome", scheme, accent: "blue" }, dark);
    await Promise.resolve();
    expect(host.calls).toEqual([{ cmd: "plugin:window|set_theme", args: { value: want } }]);
  });

  it("only logs a failure", async () => {
    const host = installFakeHost();
    host.handle("plugin:window|set_theme", () => {
      throw "Command plugin:window|set_theme not allowed by ACL";
    });
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    applyAppearance({ style: "gnome", scheme: "dark", accent: "blue" }, false);
    await new Promise((r) => setTimeout(r, 0));
    expect(error).toHaveBeenCalledWith(expect.any(String), "Command plugin:window|set_theme not allowed by ACL");
  });

  it("is left alone outside the desktop shell", () => {
    expect(() => applyAppearance({ style: "gnome", scheme: "dark", accent: "blue" }, false)).not.toThrow();
    expect(root.getAttribute("data-theme")).toBe("dark");
  });
});

describe("useAppearance", () => {
  function Probe({ id }: { id: string }) {
    const [a] = useAppearance();
    return <span data-testid={id}>{`${a.style}/${a.scheme}/${a.accent}`}</span>;
  }

  it("shares one state, stores it at start and after changes, and follows the system only while on system", () => {
    const system = fakeColorScheme(false);
    localStorage.setItem("quillfern.appearance", '{"style":"windows","scheme":"system","accent":"pink"}');
    const view = render(
      <>
        <Probe id="a" />
        <Probe id="b" />
      </>,
    );
    expect(view.getByTestId("a").textContent).toBe("windows/system/pink");
    expect(root.getAttribute("data-theme")).toBe("light");
    expect(system.listeners()).toBe(1);

    act(() => system.set(true));
    expect(root.getAttribute("data-scheme")).toBe("dark");
    expect(root.getAttribute("data-theme")).toBe("dark");

    act(() => setAppearance((a) => ({ ...a, scheme: "light" })));
    expect(view.getByTestId("b").textContent).toBe("windows/light/pink");
    expect(JSON.parse(localStorage.getItem("quillfern.appearance")!)).toEqual({ style: "windows", scheme: "light", accent: "pink" });
    expect(system.listeners()).toBe(0);
    act(() => system.set(false));
    act(() => system.set(true));
    expect(root.getAttribute("data-theme")).toBe("light");

    act(() => setAppearance((a) => ({ ...a, scheme: "system" })));
    expect(system.listeners()).toBe(1);
    view.unmount();
    expect(system.listeners()).toBe(0);
  });

  it("replaces a malformed stored record by the default at start", () => {
    fakeColorScheme(false);
    localStorage.setItem("quillfern.appearance", '{"style":"mac","scheme":"dark"}');
    render(<Probe id="a" />);
    expect(JSON.parse(localStorage.getItem("quillfern.appearance")!)).toEqual({ style: "gnome", scheme: "system", accent: "coral" });
    expect(root.getAttribute("data-accent")).toBe("coral");
  });
});
