import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { runManualCheck } from "../../chrome/updateCheck";
import { type FakeHost, installFakeHost } from "../../platform/fakeHost";
import { setHostBridge } from "../../platform";
import { UpdateBanner } from "./UpdateBanner";

const UPDATE = { version: "0.3.0", currentVersion: "0.2.1", body: "Faster.", date: null };

let host: FakeHost;
let checks: number;
let answer: unknown;
beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
  checks = 0;
  answer = UPDATE;
  host.handle("plugin:updater|check", () => {
    checks++;
    return answer;
  });
});
afterEach(() => {
  vi.useRealTimers();
  host.uninstall();
});

const flush = () => act(async () => {});
const checksCount = () => host.calls.filter((c) => c.cmd === "plugin:updater|check").length;

describe("UpdateBanner", () => {
  it("checks once after four seconds and offers the update", async () => {
    render(<UpdateBanner />);
    await act(async () => vi.advanceTimersByTime(3999));
    expect(checksCount()).toBe(0);
    await act(async () => vi.advanceTimersByTime(1));
    await flush();
    expect(checksCount()).toBe(1);
    expect(screen.getByRole("status").textContent).toContain("Version 0.3.0 is ready. Faster.");
  });

  it("a manual check first makes the timer do nothing; a running check is shared", async () => {
    render(<UpdateBanner />);
    await act(async () => vi.advanceTimersByTime(1000));
    let results: string[] = [];
    await act(async () => {
      results = await Promise.all([runManualCheck(), runManualCheck()]);
    });
    expect(results).toEqual(["available", "available"]);
    await act(async () => vi.advanceTimersByTime(5000));
    expect(checks).toBe(1);
  });

  it("a manual check without an update hides the banner", async () => {
    render(<UpdateBanner />);
    await act(async () => vi.advanceTimersByTime(4000));
    await flush();
    answer = null;
    let result = "";
    await act(async () => {
      result = await runManualCheck();
    });
    expect(result).toBe("current");
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("shows download progress, an indeterminate bar without a length, then restarts", async () => {
    let finish: () => void = () => {};
    host.handle("plugin:updater|download_and_install", () => new Promise<void>((r) => (finish = r)));
    render(<UpdateBanner />);
    await act(async () => vi.advanceTimersByTime(4000));
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Install and restart" }));
    await flush();
    host.fire("updater-progress", { event: "Started", data: { contentLength: null } });
    host.fire("updater-progress", { event: "Progress", data: { chunkLength: 10 } });
    await flush();
    const bar = () => screen.getByRole("status").querySelector("progress")!;
    expect(bar().hasAttribute("value")).toBe(false);
    expect(screen.getByRole("status").textContent).toContain("Downloading");
    // A manual check during the install leaves the banner.
    answer = null;
    await act(async () => void (await runManualCheck()));
    expect(screen.getByRole("status")).toBeTruthy();
    host.fire("updater-progress", { event: "Finished" });
    await flush();
    expect(bar().value).toBe(1);
    expect(screen.getByRole("status").textContent).toContain("Installing");
    await act(async () => finish());
    await flush();
    expect(host.calls.map((c) => c.cmd)).toContain("plugin:process|restart");
    expect(host.calls.find((c) => c.cmd === "plugin:updater|download_and_install")?.args).toEqual({
      version: "0.3.0",
    });
  });

  it("counts bytes against a known length and shows an install failure", async () => {
    let fail: (e: unknown) => void = () => {};
    host.handle(
      "plugin:updater|download_and_install",
      () => new Promise((_, reject) => (fail = reject)),
    );
    render(<UpdateBanner />);
    await act(async () => vi.advanceTimersByTime(4000));
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Install and restart" }));
    await flush();
    host.fire("updater-progress", { event: "Started", data: { contentLength: 100 } });
    host.fire("updater-progress", { event: "Progress", data: { chunkLength: 60 } });
    host.fire("updater-progress", { event: "Progress", data: { chunkLength: 60 } });
    await flush();
    const bar = screen.getByRole("status").querySelector("progress")!;
    expect([bar.value, bar.max]).toEqual([100, 100]);
    await act(async () => fail("The update's signature does not match the download."));
    await flush();
    expect(screen.getByRole("status").textContent).toContain(
      "It didn't install: The update's signature does not match the download.",
    );
    expect(screen.getByRole("button", { name: "Install and restart" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Later" })).toBeTruthy();
  });

  it("outside the app no check runs and the manual check answers error", async () => {
    setHostBridge(undefined);
    render(<UpdateBanner />);
    await act(async () => vi.advanceTimersByTime(5000));
    expect(await runManualCheck()).toBe("error");
    expect(checks).toBe(0);
  });
});
