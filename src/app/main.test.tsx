import { act, waitFor } from "@testing-library/react";
import type { Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { HostBridge } from "../platform";
import { USER_AGENTS, setUserAgent } from "../test/environment";

vi.mock("../shell/RootView", () => ({ RootView: () => <p>root view</p> }));
vi.mock("../shell/PopOutView", () => ({ PopOutView: () => <p>pop-out view</p> }));

// The page never unmounts its root; the tests do, before the page goes away.
const roots = vi.hoisted(() => [] as Root[]);
vi.mock("react-dom/client", async (importOriginal) => {
  const real = await importOriginal<typeof import("react-dom/client")>();
  return {
    ...real,
    createRoot: (...args: Parameters<typeof real.createRoot>) => {
      const root = real.createRoot(...args);
      roots.push(root);
      return root;
    },
  };
});

// Each case loads the whole page's modules afresh, which is slow on a busy machine.
vi.setConfig({ testTimeout: 60_000, hookTimeout: 60_000 });

afterEach(async () => {
  await waitFor(() => expect(roots.length).toBeGreaterThan(0));
  act(() => roots.splice(0).forEach((root) => root.unmount()));
  delete window.__QUILLFERN__;
  delete window.__QUILLFERN_SPLIT_TITLE_BAR__;
  localStorage.clear();
  document.body.innerHTML = "";
  document.documentElement.removeAttribute("data-platform");
});

function hostWithLabel(label: string): HostBridge {
  return { label, invoke: () => Promise.resolve(null), listen: () => () => {} };
}

describe("the page's start", () => {
  // [bridge the host put into the page (none: plain browser), view shown]
  it.each([
    [hostWithLabel("main"), "root view"],
    [hostWithLabel("pop-1734430000123"), "pop-out view"],
    [undefined, "root view"],
  ])("with %j renders the %s", async (bridge, shown) => {
    vi.resetModules();
    if (bridge) window.__QUILLFERN__ = bridge;
    document.body.innerHTML = '<div id="root"></div>';
    await import("../main");
    await waitFor(() => expect(document.getElementById("root")!.textContent).toBe(shown));
    // Every window applies and stores its appearance when it starts (in an
    // effect, which may run after the first render is seen).
    await waitFor(() =>
      expect(JSON.parse(localStorage.getItem("quillfern.appearance")!)).toEqual({
        style: "gnome",
        scheme: "system",
        accent: "coral",
      }),
    );
    expect(document.documentElement.getAttribute("data-theme")).toBe("light");
  });
});

describe("room for the macOS window buttons", () => {
  // [user agent, in the desktop shell, split title bar flag, data-platform]
  it.each([
    ["mac", true, undefined, "mac"],
    ["mac", true, "true", "mac"],
    ["mac", true, true, null],
    ["mac", false, undefined, null],
    ["windows", true, undefined, null],
    ["linux", true, undefined, null],
  ] as const)("%s, in app %s, split %j: %j", async (agent, inApp, split, want) => {
    const restore = setUserAgent(USER_AGENTS[agent]);
    try {
      vi.resetModules();
      if (inApp) window.__QUILLFERN__ = hostWithLabel("main");
      if (split !== undefined) window.__QUILLFERN_SPLIT_TITLE_BAR__ = split;
      document.body.innerHTML = '<div id="root"></div>';
      await import("../main");
      expect(document.documentElement.getAttribute("data-platform")).toBe(want);
    } finally {
      restore();
    }
  });
});
