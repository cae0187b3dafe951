import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { setHostBridge } from "../platform";
import { breakStorage } from "../test/environment";
import type { DocumentRecord } from "../viewers/types";
import { RootView } from "./RootView";

const rec = (path: string): DocumentRecord => ({
  path,
  name: path.split("/").pop()!,
  ext: path.split(".").pop()!,
  size: 3,
  modified: 1,
  isText: false,
});

// A host with a set of existing files and a list of launch files.
function fakeHost(files: string[], launch: string[] = []) {
  const listeners = new Map<string, (payload: unknown) => void>();
  const invoke = vi.fn(async (cmd: string, args?: unknown) => {
    const path = (args as { path?: string } | undefined)?.path ?? "";
    switch (cmd) {
      case "stat_document":
        if (!files.includes(path)) throw "Could not open the file. No such file or directory (os error 2)";
        return rec(path);
      case "document_modified":
        return 1;
      case "take_opened_files": {
        const list = launch;
        launch = [];
        return list;
      }
      default:
        return null;
    }
  });
  setHostBridge({
    label: "main",
    invoke,
    listen: (event, handler) => {
      listeners.set(event, handler);
      return () => listeners.delete(event);
    },
  });
  return { invoke, listeners };
}

class NoResize {
  observe() {}
  unobserve() {}
  disconnect() {}
}

beforeEach(() => {
  localStorage.clear();
  vi.stubGlobal("ResizeObserver", NoResize);
});

afterEach(() => {
  cleanup();
  setHostBridge(undefined);
});

const stored = (name: string) => JSON.parse(localStorage.getItem(`quillfern.${name}`) ?? "null");
const paneTitles = () => [...document.querySelectorAll(".pane-title")].map((e) => e.textContent);
const settle = () => act(async () => {});

describe("root view", () => {
  it("restores the session, drops what is gone and keeps what it can hold", async () => {
    localStorage.setItem(
      "quillfern.session",
      JSON.stringify({
        paths: ["/d/a.bin", "/d/gone.bin", "/d/b.bin", "/d/a.bin"],
        pins: ["/d/gone.bin", "/d/b.bin"],
        groups: [{ id: "g1", name: "G", color: "teal", folded: false, paths: ["/d/gone.bin", "/d/b.bin"] }],
      }),
    );
    localStorage.setItem("quillfern.pop.pop-1", JSON.stringify("/d/x"));
    fakeHost(["/d/a.bin", "/d/b.bin", "/d/c.bin"], ["/d/c.bin"]);
    render(<RootView />);
    await settle();
    await settle();

    expect(screen.getByRole("alert").textContent).toContain(
      "1 saved file couldn't be found. It may have moved.",
    );
    expect(stored("session")).toEqual({
      paths: ["/d/a.bin", "/d/b.bin", "/d/c.bin"],
      pins: ["/d/b.bin"],
      groups: [],
    });
    // the launch file took the empty pane before the restore answered
    expect(document.querySelector(".headerbar .title")!.textContent).toBe("c.bin");
    expect(stored("recent")).toEqual(["/d/c.bin"]);
    expect(localStorage.getItem("quillfern.pop.pop-1")).toBeNull();
  });

  it("opens launch files, splits with the keyboard and closes a document", async () => {
    const host = fakeHost(["/d/a.bin", "/d/b.bin"], ["/d/a.bin", "/d/missing.bin", "/d/b.bin"]);
    render(<RootView />);
    await settle();
    await settle();
    expect(screen.queryByRole("alert")).toBeNull(); // b's success cleared missing's failure
    expect(stored("recent")).toEqual(["/d/a.bin", "/d/b.bin"]);
    expect(document.querySelector(".headerbar .title")!.textContent).toBe("a.bin");

    fireEvent.keyDown(window, { key: "\\", ctrlKey: true });
    expect(paneTitles()).toEqual(["a.bin", "b.bin"]);

    fireEvent.keyDown(window, { key: "=", ctrlKey: true });
    expect(stored("zoom")).toBe(1.15);

    // opening again asks the host nothing and focuses its pane
    const before = host.invoke.mock.calls.filter((c) => c[0] === "stat_document").length;
    await act(async () => host.listeners.get("open-paths")!(["/d/a.bin"]));
    expect(host.invoke.mock.calls.filter((c) => c[0] === "stat_document")).toHaveLength(before);
    expect(document.querySelector(".pane.active .pane-title")!.textContent).toBe("a.bin");

    fireEvent.click(screen.getAllByRole("button", { name: "Close b.bin" })[0]!);
    await settle();
    expect(paneTitles()).toEqual([]);
    expect(stored("session").paths).toEqual(["/d/a.bin"]);
  });

  it("lets Ctrl+\\ pass on while nothing is open", async () => {
    fakeHost([]);
    render(<RootView />);
    await settle();
    const key = new KeyboardEvent("keydown", { key: "\\", ctrlKey: true, cancelable: true });
    window.dispatchEvent(key);
    expect(key.defaultPrevented).toBe(false);
  });

  it("opens the command menu on Ctrl+K in a fresh window, though it loads on first use", async () => {
    fakeHost([]);
    render(<RootView />);
    await settle();
    expect(screen.queryByRole("dialog", { name: "Command menu" })).toBeNull();
    const key = new KeyboardEvent("keydown", { key: "k", ctrlKey: true, cancelable: true });
    await act(async () => window.dispatchEvent(key));
    expect(key.defaultPrevented).toBe(true);
    const menu = await screen.findByRole("dialog", { name: "Command menu" }, { timeout: 10000 });
    expect(menu.querySelector(".command-input")).toBeTruthy();
  }, 20000);

  it("runs with all defaults while local storage refuses every call", async () => {
    breakStorage();
    fakeHost(["/d/a.bin"], ["/d/a.bin"]);
    render(<RootView />);
    await settle();
    await settle();
    expect(document.querySelector(".headerbar .title")!.textContent).toBe("a.bin");
    expect(screen.getByRole("button", { name: "Hide Sidebar" })).toBeTruthy();
  });
});
