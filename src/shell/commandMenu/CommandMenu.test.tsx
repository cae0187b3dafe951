import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { buildCommandEntries } from "./commandEntries";
import type { CommandActions, CommandState } from "./commandEntries";
import { CommandMenu } from "./CommandMenu";

afterEach(cleanup);

const doc = (path: string) => ({
  path,
  name: path.split("/").pop()!,
  ext: path.split(".").pop()!,
  size: 1,
  modified: 1,
  isText: true,
});

function actions(): CommandActions {
  return {
    select: vi.fn(),
    openPaths: vi.fn(),
    open: vi.fn(),
    toggleSplit: vi.fn(),
    popOut: vi.fn(),
    zoom: vi.fn(),
    toggleSidebar: vi.fn(),
    closePaths: vi.fn(),
    defaultApps: vi.fn(),
    clearRecent: vi.fn(),
  };
}

const empty: CommandState = {
  documents: [],
  recent: [],
  split: false,
  focused: null,
  focusedViewer: undefined,
  sidebarShown: true,
  viewerOf: () => undefined,
};

const titles = () => screen.queryAllByRole("option").map((o) => o.querySelector(".row-title")!.textContent);
const input = () => screen.getByRole("combobox");

describe("command entries", () => {
  it("offer the always-present actions with no document", () => {
    const list = buildCommandEntries({ ...empty, sidebarShown: false, recent: ["/r/a.txt"] }, actions());
    expect(list.map((e) => e.title)).toEqual([
      "a.txt",
      "Open",
      "Show Sidebar",
      "Configure Default Apps",
      "Clear Recent Files",
    ]);
    expect(list.map((e) => e.section)).toEqual(["Recent files", "Actions", "Actions", "Actions", "Actions"]);
  });

  it("never list an open path as recent, and name the focused document", () => {
    const a = doc("/home/me/docs/a.md");
    const list = buildCommandEntries(
      { ...empty, documents: [a], recent: [a.path, "/tmp/b.txt"], focused: a, focusedViewer: {} as never },
      actions(),
    );
    expect(list.map((e) => e.id)).toEqual([
      "doc:/home/me/docs/a.md",
      "recent:/tmp/b.txt",
      "open",
      "split",
      "pop",
      "bigger",
      "smaller",
      "actual",
      "sidebar",
      "close",
      "defaults",
      "clear-recent",
    ]);
    expect(list[0]!.detail).toBe("~/docs");
    expect(list.find((e) => e.id === "pop")!.title).toBe("Pop Out a.md");
    expect(list.find((e) => e.id === "close")!.title).toBe("Close a.md");
  });
});

describe("CommandMenu", { timeout: 60_000 }, () => {
  function renderMenu(state: Partial<CommandState> = {}) {
    const a = actions();
    const onClose = vi.fn();
    const entries = buildCommandEntries({ ...empty, ...state }, a);
    render(<CommandMenu entries={entries} onClose={onClose} />);
    return { a, onClose };
  }

  it("lists every entry under its section with the first highlighted", () => {
    renderMenu({ documents: [doc("/d/report.pdf")], recent: ["/d/old.txt"] });
    expect(screen.getAllByText(/^(Open documents|Recent files|Actions)$/).map((e) => e.textContent)).toEqual([
      "Open documents",
      "Recent files",
      "Actions",
    ]);
    expect(screen.getAllByRole("option")[0]!.getAttribute("aria-selected")).toBe("true");
    expect(document.activeElement).toBe(input());
  });

  it("runs the highlighted recent file beside with Alt+Enter after closing", () => {
    const { a, onClose } = renderMenu({ recent: ["/d/notes.txt", "/d/report.pdf"] });
    fireEvent.change(input(), { target: { value: "rep" } });
    expect(titles()).toEqual(["report.pdf"]);
    fireEvent.keyDown(input(), { key: "Enter", altKey: true });
    expect(onClose).toHaveBeenCalled();
    expect(a.openPaths).toHaveBeenCalledWith(["/d/report.pdf"], true);
  });

  it("moves the highlight with the arrows and stops at the ends", () => {
    const { a } = renderMenu();
    const options = () => screen.getAllByRole("option");
    fireEvent.keyDown(input(), { key: "ArrowUp" });
    expect(options()[0]!.getAttribute("aria-selected")).toBe("true");
    for (let i = 0; i < 10; i++) fireEvent.keyDown(input(), { key: "ArrowDown" });
    expect(options().at(-1)!.getAttribute("aria-selected")).toBe("true");
    expect(input().getAttribute("aria-activedescendant")).toBe(options().at(-1)!.id);
    fireEvent.keyDown(input(), { key: "Enter", altKey: true });
    expect(a.defaultApps).toHaveBeenCalled();
  });

  it("says so when nothing matches and closes on Escape and the backdrop", () => {
    const { onClose } = renderMenu();
    fireEvent.change(input(), { target: { value: "zzz" } });
    expect(screen.getByText("Nothing matches.")).toBeTruthy();
    fireEvent.keyDown(input(), { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.mouseDown(screen.getByRole("dialog"));
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.mouseDown(document.querySelector(".command-backdrop")!);
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
