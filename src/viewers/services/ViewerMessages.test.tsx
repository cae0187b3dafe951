import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { setHostBridge } from "../../platform";
import type { DocumentRecord } from "../types";
import { ContentsMenu, indentOf } from "./ContentsMenu";
import type { Outline } from "./ContentsMenu";
import { ViewerContext } from "./contexts";
import { FailureView, LoadStateView } from "./ViewerMessages";

afterEach(() => {
  cleanup();
  setHostBridge(undefined);
});

const doc = (modified: number): DocumentRecord => ({
  path: "/d/book.epub",
  name: "book.epub",
  ext: "epub",
  size: 10,
  modified,
  isText: false,
});

function failure(modified: number, message: string) {
  return (
    <ViewerContext.Provider value={{ doc: doc(modified), viewer: "ebook" }}>
      <FailureView message={message} />
    </ViewerContext.Provider>
  );
}

describe("failure view", () => {
  it("reports a failure once per document version and message", async () => {
    const invoke = vi.fn(async () => null);
    setHostBridge({ label: "main", invoke, listen: () => () => {} });
    const view = render(failure(1, "This book is damaged."));
    view.rerender(failure(1, "This book is damaged."));
    view.unmount();
    render(failure(1, "This book is damaged."));
    render(failure(2, "This book is damaged."));
    render(failure(2, "This book could not be read."));
    await act(async () => {});
    const sent = invoke.mock.calls.map((c) => (c as unknown[])[1]);
    expect(sent).toEqual([
      { event: { event: "viewer_failed", viewer: "ebook", ext: "epub", error: "This book is damaged.", path: "/d/book.epub" } },
      { event: { event: "viewer_failed", viewer: "ebook", ext: "epub", error: "This book is damaged.", path: "/d/book.epub" } },
      { event: { event: "viewer_failed", viewer: "ebook", ext: "epub", error: "This book could not be read.", path: "/d/book.epub" } },
    ]);
  });

  it("asks for the report form with the failure's details", () => {
    const heard = vi.fn();
    window.addEventListener("quillfern:report", heard);
    render(failure(3, "Boom."));
    fireEvent.click(screen.getByRole("button", { name: "Report this problem" }));
    window.removeEventListener("quillfern:report", heard);
    expect((heard.mock.calls[0]![0] as CustomEvent).detail).toEqual({
      viewer: "ebook",
      ext: "epub",
      error: "Boom.",
      path: "/d/book.epub",
    });
  });

  it("offers no report without a document", () => {
    render(<FailureView message="Nothing here." />);
    expect(screen.getByRole("alert").textContent).toBe("Nothing here.");
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("switches on the load state", () => {
    const show = (s: Parameters<typeof LoadStateView<string>>[0]["state"]) =>
      render(<LoadStateView state={s} render={(v) => <pre>{v}</pre>} />).container.textContent;
    expect(show({ state: "loading" })).toBe("Loading");
    expect(show({ state: "ready", value: "text" })).toBe("text");
    expect(show({ state: "error", message: "Gone." })).toBe("Gone.");
  });
});

describe("contents menu", () => {
  it("is disabled without entries", () => {
    render(<ContentsMenu outline={{ items: [], go: () => {} }} />);
    expect(screen.getByRole("button", { name: "Contents" })).toHaveProperty("disabled", true);
  });

  it("lists the outline, marks the current entry and goes to a chosen one", () => {
    const go = vi.fn();
    const outline: Outline<number> = {
      items: [
        { title: "One", depth: 0, target: 1, page: 0 },
        { title: "", depth: 7, target: 2 },
      ],
      current: 1,
      go,
    };
    render(<ContentsMenu outline={outline} />);
    fireEvent.click(screen.getByRole("button", { name: "Contents" }));
    const rows = screen.getByRole("dialog", { name: "Contents" }).querySelectorAll("li button");
    expect([...rows].map((r) => r.textContent)).toEqual(["One1", "Untitled"]);
    expect(rows[1]!.getAttribute("aria-current")).toBe("location");
    fireEvent.click(rows[1]!);
    expect(go).toHaveBeenCalledWith(outline.items[1]);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  // [depth, indent]
  it.each([
    [0, "0.5rem"],
    [1, "1.35rem"],
    [5, "4.75rem"],
    [7, "4.75rem"],
  ])("depth %d is indented %s", (depth, indent) => expect(indentOf(depth)).toBe(indent));
});
