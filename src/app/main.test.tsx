import { waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { HostBridge } from "../platform";

vi.mock("../shell/RootView", () => ({ RootView: () => <p>root view</p> }));
vi.mock("../shell/PopOutView", () => ({ PopOutView: () => <p>pop-out view</p> }));

afterEach(() => {
  delete window.__QUILLFERN__;
  document.body.innerHTML = "";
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
  });
});
