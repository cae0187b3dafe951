import { act, cleanup, render, renderHook } from "@testing-library/react";
import { useEffect, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { setHostBridge } from "../../platform";
import { StatisticsContext, useStatistics } from "./contexts";
import { mediaUrl, readBytes, useLoadState, useTextLoader } from "./loaders";
import { clearViewState, useViewState } from "./viewState";

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

afterEach(cleanup);

const doc = (path: string, modified: number) => ({ path, modified });

describe("load state", () => {
  it("drops the late answer of an older run and keeps the value between runs", async () => {
    const runs = [deferred<string>(), deferred<string>(), deferred<string>()];
    let n = 0;
    const load = vi.fn(() => runs[n++]!.promise);
    const { result, rerender } = renderHook(({ d }) => useLoadState(d, load), {
      initialProps: { d: doc("/a", 1) },
    });
    expect(result.current).toEqual({ state: "loading" });

    await act(async () => runs[0]!.resolve("one"));
    expect(result.current).toEqual({ state: "ready", value: "one" });

    rerender({ d: doc("/a", 2) }); // changed on disk: run 2
    rerender({ d: doc("/a", 3) }); // and again: run 3
    expect(load).toHaveBeenCalledTimes(3);
    expect(result.current).toEqual({ state: "ready", value: "one" });

    await act(async () => runs[2]!.resolve("three"));
    await act(async () => runs[1]!.resolve("two (late)"));
    expect(result.current).toEqual({ state: "ready", value: "three" });
  });

  it("starts no run for a new function alone, but uses it on the next run", async () => {
    const first = vi.fn(async () => "first");
    const second = vi.fn(async () => "second");
    const { result, rerender } = renderHook(({ d, f }) => useLoadState(d, f), {
      initialProps: { d: doc("/a", 1), f: first },
    });
    await act(async () => {});
    rerender({ d: doc("/a", 1), f: second });
    await act(async () => {});
    expect(second).not.toHaveBeenCalled();
    rerender({ d: doc("/b", 1), f: second });
    await act(async () => {});
    expect(second).toHaveBeenCalledWith("/b");
    expect(result.current).toEqual({ state: "ready", value: "second" });
  });

  it("ignores an answer that comes after the view went away", async () => {
    const run = deferred<string>();
    const error = vi.spyOn(console, "error");
    const { unmount } = renderHook(() => useLoadState(doc("/a", 1), () => run.promise));
    unmount();
    await act(async () => run.resolve("late"));
    expect(error).not.toHaveBeenCalled();
  });

  // [how the load fails, message shown]
  const failures: [unknown, string][] = [
    ["This file does not look like text.", "This file does not look like text."],
    [new Error("Could not read the file (404)."), "Could not read the file (404)."],
  ];
  it.each(failures)("failure %j reads %j", async (reason, message) => {
    const { result } = renderHook(() => useLoadState(doc("/a", 1), () => Promise.reject(reason)));
    await act(async () => {});
    expect(result.current).toEqual({ state: "error", message });
  });
});

describe("loaders", () => {
  it("reads text through read_text with the path", async () => {
    const invoke = vi.fn(async () => "hello");
    setHostBridge({ label: "main", invoke, listen: () => () => {} });
    try {
      const { result } = renderHook(() => useTextLoader(doc("/d/a.txt", 5)));
      await act(async () => {});
      expect(invoke).toHaveBeenCalledWith("read_text", { path: "/d/a.txt" }, undefined);
      expect(result.current).toEqual({ state: "ready", value: "hello" });
    } finally {
      setHostBridge(undefined);
    }
  });

  it("fails a byte read with the status and fetches without a stamp", async () => {
    const fetch = vi.fn(async () => new Response("", { status: 404 }));
    vi.stubGlobal("fetch", fetch);
    await expect(readBytes("/d/a b.png")).rejects.toThrow("Could not read the file (404).");
    expect(fetch).toHaveBeenCalledWith("asset://localhost/%2Fd%2Fa%20b.png", { cache: "no-store" });
  });

  it("stamps media addresses with the modification time", () => {
    expect(mediaUrl(doc("/d/v.mp4", 1700000000123))).toBe(
      "asset://localhost/%2Fd%2Fv.mp4?v=1700000000123",
    );
  });
});

describe("view state", () => {
  function Probe({ path }: { path: string }) {
    const [page, setPage] = useViewState({ path }, "page", 0);
    return (
      <button type="button" onClick={() => setPage((p) => p + 1)}>
        {path} {page}
      </button>
    );
  }

  it("keeps a value per document until the document is closed", () => {
    const { getByRole, rerender } = render(<Probe path="/a" />);
    act(() => getByRole("button").click());
    act(() => getByRole("button").click());
    expect(getByRole("button").textContent).toBe("/a 2");
    rerender(<Probe path="/b" />);
    expect(getByRole("button").textContent).toBe("/b 0");
    rerender(<Probe path="/a" />);
    expect(getByRole("button").textContent).toBe("/a 2");
    clearViewState("/a");
    rerender(<Probe path="/b" />);
    rerender(<Probe path="/a" />);
    expect(getByRole("button").textContent).toBe("/a 0");
  });

  it("ignores what a view of a closed document saves on its way out", () => {
    function Saver({ path, page }: { path: string; page: number }) {
      const [, setPage] = useViewState({ path }, "page", 0);
      useEffect(() => () => setPage(page), [setPage, page]);
      return null;
    }
    const first = render(<Saver path="/c" page={9} />);
    clearViewState("/c"); // closed: the store forgets before the view unmounts
    first.unmount();
    const { getByRole } = render(<Probe path="/c" />);
    expect(getByRole("button").textContent).toBe("/c 0");
    act(() => getByRole("button").click());
    expect(getByRole("button").textContent).toBe("/c 1"); // a view made after the close saves again
  });
});

describe("statistics line", () => {
  it("reports only when the path or the joined text changes", () => {
    const report = vi.fn();
    function Viewer({ path }: { path: string }) {
      const [words, setWords] = useState<string | null>(null);
      useStatistics({ path }, ["", words, undefined, "2 lines"]);
      return (
        <button type="button" onClick={() => setWords("3 words")}>
          go
        </button>
      );
    }
    const { getByRole, rerender } = render(
      <StatisticsContext.Provider value={report}>
        <Viewer path="/a" />
      </StatisticsContext.Provider>,
    );
    rerender(
      <StatisticsContext.Provider value={report}>
        <Viewer path="/a" />
      </StatisticsContext.Provider>,
    );
    act(() => getByRole("button").click());
    act(() => getByRole("button").click());
    expect(report.mock.calls).toEqual([
      ["/a", ["2 lines"]],
      ["/a", ["3 words", "2 lines"]],
    ]);
  });
});
