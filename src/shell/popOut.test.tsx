import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installFakeHost } from "../platform/fakeHost";
import type { FakeHost } from "../platform/fakeHost";
import { MAIN_CLOSED, PopOutView } from "./PopOutView";
import { RootView } from "./RootView";

const rec = (path: string) => ({
  path,
  name: path.split("/").pop()!,
  ext: "bin",
  size: 3,
  modified: 1,
  isText: false,
});

class NoResize {
  observe() {}
  unobserve() {}
  disconnect() {}
}

let host: FakeHost;
beforeEach(() => {
  localStorage.clear();
  vi.stubGlobal("ResizeObserver", NoResize);
});
afterEach(() => {
  cleanup();
  host.uninstall();
  vi.useRealTimers();
});

const settle = () => act(async () => {});
const title = () => document.querySelector(".headerbar .title")!.textContent;

async function mainWithDocument(create: () => unknown) {
  host = installFakeHost("main");
  host.handle("stat_document", (args) => rec((args as { path: string }).path));
  host.handle("take_opened_files", () => ["/d/a.bin"]);
  host.handle("plugin:webview|create_webview_window", create);
  render(<RootView />);
  await settle();
  await settle();
  expect(title()).toBe("a.bin");
}

describe("pop out", { timeout: 60_000 }, () => {
  it("keeps the document when the window cannot be made", async () => {
    await mainWithDocument(() => {
      throw "Window creation failed";
    });
    fireEvent.click(screen.getAllByRole("button", { name: "Pop Out" })[0]!);
    await settle();
    expect(screen.getByRole("alert").textContent).toContain("Could not pop out a.bin: Window creation failed");
    expect(title()).toBe("a.bin");
  });

  it("closes the document once the window exists, with a fresh label each time", async () => {
    let release: () => void = () => {};
    await mainWithDocument(() => new Promise<void>((r) => (release = r)));
    vi.spyOn(Date, "now").mockReturnValue(5000);
    fireEvent.click(screen.getAllByRole("button", { name: "Pop Out" })[0]!);
    await settle();
    expect(title()).toBe("a.bin"); // not yet made
    await act(async () => release());
    expect(title()).not.toBe("a.bin");

    host.handle("take_opened_files", () => ["/d/b.bin"]);
    await act(async () => host.fire("files-opened"));
    await settle();
    fireEvent.click(screen.getAllByRole("button", { name: "Pop Out" })[0]!);
    await act(async () => release());
    const labels = host.calls
      .filter((c) => c.cmd === "plugin:webview|create_webview_window")
      .map((c) => (c.args as { options: { label: string } }).options.label);
    expect(labels).toHaveLength(2);
    expect(new Set(labels).size).toBe(2);
    expect(JSON.parse(localStorage.getItem(`quillfern.pop.${labels[1]}`)!)).toBe("/d/b.bin");
  });
});

describe("move to main window", { timeout: 60_000 }, () => {
  async function popOutWindow(mainOpen: boolean) {
    localStorage.setItem("quillfern.pop.pop-7", JSON.stringify("/d/a.bin"));
    host = installFakeHost("pop-7");
    host.handle("stat_document", (args) => rec((args as { path: string }).path));
    host.handle("plugin:window|title", (args) => {
      if ((args as { label?: string }).label === "main" && !mainOpen) throw "window not found: main";
      return "Quillfern";
    });
    render(<PopOutView />);
    await settle();
    fireEvent.click(screen.getByRole("button", { name: "Move to Main Window" }));
    await settle();
    return host.calls.map((c) => c.cmd);
  }

  it("sends the document and closes while the main window is open", async () => {
    const cmds = await popOutWindow(true);
    expect(cmds).toContain("plugin:event|emit_to");
    expect(cmds.at(-1)).toBe("plugin:window|close");
  });

  it("keeps the document here once the main window is gone", async () => {
    const cmds = await popOutWindow(false);
    expect(cmds).not.toContain("plugin:event|emit_to");
    expect(cmds).not.toContain("plugin:window|close");
    expect(screen.getByRole("alert").textContent).toContain(MAIN_CLOSED);
  });
});
