import { act, cleanup, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { setHostBridge } from "../platform";
import type { DocumentRecord } from "../viewers/types";
import { Pane } from "./Pane";
import type { PaneProps } from "./Pane";
import { useDocumentWatch } from "./useDocumentWatch";

const rec = (path: string, modified: number, ext = "txt"): DocumentRecord => ({
  path,
  name: path.split("/").pop()!,
  ext,
  size: 3,
  modified,
  isText: ext === "txt",
});

// A host whose answers the test sets per command.
function fakeHost() {
  const answers: Record<string, (args: { path: string }) => unknown> = {};
  const invoke = vi.fn(async (cmd: string, args?: unknown) => {
    const answer = answers[cmd];
    if (!answer) throw `Command ${cmd} not found`;
    return answer(args as { path: string });
  });
  setHostBridge({ label: "main", invoke, listen: () => () => {} });
  const calls = (cmd: string) => invoke.mock.calls.filter((c) => c[0] === cmd).length;
  return { answers, invoke, calls };
}

let visibility: DocumentVisibilityState = "visible";

beforeEach(() => {
  vi.useFakeTimers();
  visibility = "visible";
  vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  setHostBridge(undefined);
});

describe("change watching of a shown document", () => {
  function watch(doc: DocumentRecord | null) {
    const changed = vi.fn();
    const error = vi.fn();
    const hook = renderHook(({ d }) => useDocumentWatch(d, changed, error), {
      initialProps: { d: doc },
    });
    return { changed, error, hook };
  }

  it("checks at once and every 2 s while visible, and reloads on a new stamp", async () => {
    const host = fakeHost();
    let stamp = 1;
    host.answers.document_modified = () => stamp;
    host.answers.stat_document = ({ path }) => rec(path, stamp);
    const { changed } = watch(rec("/d/a.txt", 1));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(host.calls("document_modified")).toBe(1);

    visibility = "hidden";
    await act(() => vi.advanceTimersByTimeAsync(4000));
    expect(host.calls("document_modified")).toBe(1);

    visibility = "visible";
    stamp = 7;
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(host.calls("document_modified")).toBe(2);
    expect(changed).toHaveBeenCalledExactlyOnceWith(rec("/d/a.txt", 7));
  });

  it("checks when the window gets the focus", async () => {
    const host = fakeHost();
    host.answers.document_modified = () => 1;
    watch(rec("/d/a.txt", 1));
    await act(() => vi.advanceTimersByTimeAsync(0));
    await act(async () => void window.dispatchEvent(new Event("focus")));
    expect(host.calls("document_modified")).toBe(2);
  });

  // [what document_modified does, what stat_document does, changed?, error text]
  const cases: [string, () => unknown, () => unknown, boolean, string | null][] = [
    ["file gone (null)", () => null, () => rec("/d/a.txt", 2), false, null],
    ["call fails", () => { throw "Command document_modified not found"; }, () => rec("/d/a.txt", 2), false, null],
    ["reload fails", () => 2, () => { throw "Could not open the file. No such file (os error 2)"; }, false, "a.txt: Could not open the file. No such file (os error 2)"],
  ];
  it.each(cases)("%s", async (_, modified, stat, changes, text) => {
    const host = fakeHost();
    host.answers.document_modified = modified;
    host.answers.stat_document = stat;
    const unhandled = vi.fn();
    process.on("unhandledRejection", unhandled);
    const { changed, error } = watch(rec("/d/a.txt", 1));
    await act(() => vi.advanceTimersByTimeAsync(2000));
    process.off("unhandledRejection", unhandled);
    expect(host.calls("document_modified")).toBe(2);
    expect(changed).toHaveBeenCalledTimes(changes ? 1 : 0);
    if (text) expect(error).toHaveBeenCalledWith(text);
    else expect(error).not.toHaveBeenCalled();
    expect(unhandled).not.toHaveBeenCalled();
  });

  it("drops an answer that arrives after the pane moved to another document", async () => {
    const host = fakeHost();
    let release!: () => void;
    host.answers.document_modified = ({ path }) =>
      path === "/d/a.txt" ? new Promise((res) => (release = () => res(9))) : 1;
    host.answers.stat_document = ({ path }) => rec(path, 9);
    const { changed, hook } = watch(rec("/d/a.txt", 1));
    hook.rerender({ d: rec("/d/b.txt", 1) });
    await act(async () => release());
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(changed).not.toHaveBeenCalled();
    expect(host.calls("stat_document")).toBe(0);
  });
});

describe("pane", () => {
  const props = (over: Partial<PaneProps>): PaneProps => ({
    doc: null,
    zoom: 1,
    setZoom: vi.fn(),
    active: true,
    split: false,
    headerSlot: null,
    dragPaths: null,
    activate: vi.fn(),
    closePane: vi.fn(),
    open: vi.fn(),
    defaultApps: vi.fn(),
    popOut: vi.fn(),
    onOpenPath: vi.fn(),
    changed: vi.fn(),
    error: vi.fn(),
    ...over,
  });

  it("shows a document no viewer claims on the unknown-kind page at zoom 1", () => {
    const { container } = render(<Pane {...props({ doc: rec("/d/tool.exe", 1, "exe"), zoom: 2 })} />);
    expect(screen.getByRole("heading").textContent).toBe("Can't show this yet");
    expect(screen.getByText("Quillfern does not know how to show .exe files yet.")).toBeTruthy();
    expect(container.querySelector<HTMLElement>(".page-inner")!.style.zoom).toBe("1");
  });

  it("offers Open in an empty pane of a split window", () => {
    const p = props({ split: true });
    render(<Pane {...p} />);
    expect(screen.getByRole("banner", { name: "Pane" }).textContent).toContain("No document");
    fireEvent.click(screen.getByRole("button", { name: "Open" }));
    expect(p.open).toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Close Pane" }));
    expect(p.closePane).toHaveBeenCalled();
  });

  it("becomes the focused pane on a press inside it", () => {
    const p = props({ split: true, active: false });
    render(<Pane {...p} />);
    fireEvent.pointerDown(screen.getByRole("heading"));
    expect(p.activate).toHaveBeenCalledTimes(1);
  });
});
