import { afterEach, describe, expect, it, vi } from "vitest";

import { installFakeHost } from "../platform/fakeHost";
import type { FakeHost } from "../platform/fakeHost";
import { extensionOf, takeLaunchFilesEarly, takeOpenedFiles } from "./launchFiles";

let host: FakeHost | null = null;

afterEach(() => {
  // Drops an early answer a test left behind.
  if (host) void takeOpenedFiles().catch(() => {});
  host?.uninstall();
  host = null;
  vi.useRealTimers();
});

/** A host that hands over `files` once, as the real one does. */
function hostWith(files: string[]): FakeHost {
  const fake = installFakeHost();
  let left = files;
  fake.handle("take_opened_files", () => {
    const out = left;
    left = [];
    return out;
  });
  return fake;
}

const takes = (fake: FakeHost) => fake.calls.filter((c) => c.cmd === "take_opened_files").length;

describe("extensionOf", () => {
  // [path, extension as the host reports it]
  it.each([
    ["/home/u/Report.PDF", "pdf"],
    ["C:\\Users\\u\\backup.tar.gz", "gz"],
    ["/home/u/.bashrc", ""],
    ["/home/u/notes", ""],
    ["/home/u.d/notes", ""],
    ["C:\\dir.v2\\notes", ""],
    ["notes.", ""],
  ])("%s gives %j", (path, ext) => {
    expect(extensionOf(path)).toBe(ext);
  });
});

describe("takeLaunchFilesEarly", () => {
  it("starts each launch file's viewer and hands the same answer to the main view once", async () => {
    host = hostWith(["/d/report.pdf", "/d/notes.md"]);
    const started: string[][] = [];
    await takeLaunchFilesEarly(500, (ext, path) => started.push([ext, path]));
    expect(started).toEqual([
      ["pdf", "/d/report.pdf"],
      ["md", "/d/notes.md"],
    ]);

    expect(await takeOpenedFiles()).toEqual(["/d/report.pdf", "/d/notes.md"]);
    expect(takes(host)).toBe(1);
    // Later calls (the "files-opened" event) ask the host again.
    expect(await takeOpenedFiles()).toEqual([]);
    expect(takes(host)).toBe(2);
  });

  it("lets the window render when the host is slow, and keeps the answer for the main view", async () => {
    vi.useFakeTimers();
    host = installFakeHost();
    let answer: (files: string[]) => void = () => {};
    host.handle("take_opened_files", () => new Promise<string[]>((resolve) => (answer = resolve)));
    const started: string[] = [];
    let ready = false;
    void takeLaunchFilesEarly(500, (ext) => started.push(ext)).then(() => (ready = true));
    await vi.advanceTimersByTimeAsync(499);
    expect(ready).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(ready).toBe(true);

    answer(["/d/late.pdf"]);
    expect(await takeOpenedFiles()).toEqual(["/d/late.pdf"]);
    expect(started).toEqual(["pdf"]);
    expect(takes(host)).toBe(1);
  });

  it("lets the window render once the engines the files start are in, or at the limit", async () => {
    vi.useFakeTimers();
    host = hostWith(["/d/a.pdf", "/d/b.pdf", "/d/c.txt"]);
    const engines: (() => void)[] = [];
    const preload = (ext: string) =>
      ext === "pdf" ? new Promise<void>((resolve) => engines.push(resolve)) : undefined;
    let ready = false;
    void takeLaunchFilesEarly(500, preload).then(() => (ready = true));
    await vi.advanceTimersByTimeAsync(100);
    expect(engines).toHaveLength(2);
    engines[0]!();
    await vi.advanceTimersByTimeAsync(0);
    expect(ready).toBe(false);
    engines[1]!();
    await vi.advanceTimersByTimeAsync(0);
    expect(ready).toBe(true);

    // An engine that never comes in, or a preload that fails, holds nothing up for long.
    for (const stuck of [() => new Promise(() => {}), () => Promise.reject(new Error("no chunk"))]) {
      await takeOpenedFiles();
      host.uninstall();
      host = hostWith(["/d/a.pdf"]);
      ready = false;
      void takeLaunchFilesEarly(500, stuck).then(() => (ready = true));
      await vi.advanceTimersByTimeAsync(500);
      expect(ready).toBe(true);
    }
  });

  it("asks again for the main view when the early answer was empty or failed", async () => {
    // The host fills its list after the page asked.
    host = hostWith([]);
    await takeLaunchFilesEarly(500, () => {});
    host.handle("take_opened_files", () => ["/d/later.pdf"]);
    expect(await takeOpenedFiles()).toEqual(["/d/later.pdf"]);
    expect(takes(host)).toBe(2);

    host.uninstall();
    host = installFakeHost();
    host.handle("take_opened_files", () => {
      throw "no state";
    });
    await takeLaunchFilesEarly(500, () => {});
    await expect(takeOpenedFiles()).rejects.toBe("no state");
    expect(takes(host)).toBe(2);
  });
});
