import { act, cleanup, configure, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installFakeHost } from "../../platform/fakeHost";
import type { FakeHost } from "../../platform/fakeHost";
import { StartScreen } from "../startScreen/StartScreen";
import { DefaultAppsSheet } from "./DefaultAppsSheet";
import type { FileTypes } from "./fileTypes";

// A loaded machine can take more than the default second to answer.
configure({ asyncUtilTimeout: 10_000 });

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost();
});
afterEach(() => {
  cleanup();
  host.uninstall();
});

const CODE = ["js", "ts", "py", "pyi", "rs", "go", "c", "h", "cpp", "cs", "rb", "php", ...Array.from({ length: 87 }, (_, i) => `x${i}`)];

function answer(ours: string[] = []): FileTypes {
  const t = (ext: string) => ({ ext, ours: ours.includes(ext) });
  return {
    how: "settings",
    asksEach: false,
    blocked: null,
    groups: [
      { name: "PDF document", types: [t("pdf")] },
      { name: "Markdown document", types: ["md", "markdown"].map(t) },
      { name: "Source code", types: CODE.map(t) },
    ],
  };
}

const chips = () => [...document.querySelectorAll(".defaults-chip")].map((c) => c.textContent);

describe("DefaultAppsSheet", { timeout: 60_000 }, () => {
  it("lists the groups and searches a large one", async () => {
    host.handle("file_types", () => answer(["py"]));
    render(<DefaultAppsSheet welcome={false} onClose={() => {}} />);
    expect(await screen.findByText("Configure default apps")).toBeTruthy();
    expect(await screen.findByText(".pdf")).toBeTruthy();
    expect(screen.getByText("1 type open in Quillfern")).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Show Source code types" }));
    expect(chips()).toHaveLength(12);
    expect(screen.getByText(".py")!.getAttribute("aria-current")).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: "Show all 99" }));
    expect(chips()).toHaveLength(99);
    expect(screen.getByRole("button", { name: "Show fewer" })).toBeTruthy();

    const search = screen.getByRole("searchbox", { name: "Search Source code types" });
    expect(search!.getAttribute("placeholder")).toBe("Search 99 types");
    fireEvent.change(search, { target: { value: " .PY " } });
    expect(chips()).toEqual([".py", ".pyi"]);
    expect(screen.queryByRole("button", { name: /Show (all|fewer)/ })).toBeNull();
    fireEvent.change(search, { target: { value: "zz" } });
    expect(screen.getByText("No type matches .zz")).toBeTruthy();
  });

  it("shows no count when nothing is ours, and the welcome texts without a list", async () => {
    host.handle("file_types", () => answer());
    render(<DefaultAppsSheet welcome onClose={() => {}} />);
    expect(await screen.findByText(/Open Settings, then choose Quillfern/)).toBeTruthy();
    expect(screen.getByRole("dialog", { name: "Open files with a double-click" })).toBeTruthy();
    expect(screen.queryByText("File types")).toBeNull();
    expect(screen.queryByText(/open in Quillfern/)).toBeNull();
    expect(screen.getByRole("button", { name: "Open Settings" })).toBeTruthy();
  });

  it("reports the Settings answer and raises defaults-changed on closing", async () => {
    host.handle("file_types", () => answer());
    host.handle("open_default_settings", () => {
      throw "Could not register Quillfern with Windows. Access is denied. (os error 5)";
    });
    const onClose = vi.fn();
    const changed = vi.fn();
    window.addEventListener("defaults-changed", changed);
    render(<DefaultAppsSheet welcome={false} onClose={onClose} />);
    fireEvent.click(await screen.findByRole("button", { name: "Open Settings" }));
    expect((await screen.findByRole("status")).textContent).toContain(
      "Could not register Quillfern with Windows. Access is denied. (os error 5)",
    );
    host.handle("open_default_settings", () => null);
    fireEvent.click(screen.getByRole("button", { name: "Open Settings" }));
    await waitFor(() =>
      expect(screen.getByRole("status").textContent).toContain(
        "Choose Quillfern for each kind of file in Settings, then come back here.",
      ),
    );
    fireEvent.keyDown(window, { key: "Escape" });
    expect(changed).toHaveBeenCalledTimes(1);
    expect(onClose).toHaveBeenCalledTimes(1);
    window.removeEventListener("defaults-changed", changed);
  });

  it("shows a load failure and tries again on focus", async () => {
    host.handle("file_types", () => {
      throw "The registry is locked.";
    });
    render(<DefaultAppsSheet welcome={false} onClose={() => {}} />);
    expect(await screen.findByText("The registry is locked.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Open Settings" })).toBeNull();
    host.handle("file_types", () => answer());
    await act(async () => void window.dispatchEvent(new Event("focus")));
    expect(await screen.findByRole("button", { name: "Open Settings" })).toBeTruthy();
    expect(screen.queryByText("The registry is locked.")).toBeNull();
  });
});

describe("StartScreen", { timeout: 60_000 }, () => {
  it("expands a shelf and shows the nudge only while nothing is ours", async () => {
    let types = answer();
    host.handle("file_types", () => types);
    const defaultApps = vi.fn();
    render(<StartScreen dragPaths={null} open={() => {}} defaultApps={defaultApps} />);
    expect(screen.getByText("Drop any document")).toBeTruthy();
    fireEvent.click(await screen.findByRole("button", { name: "Configure" }));
    expect(defaultApps).toHaveBeenCalled();

    types = answer(["md"]);
    await act(async () => void window.dispatchEvent(new Event("focus")));
    await waitFor(() => expect(screen.queryByRole("button", { name: "Configure" })).toBeNull());
    types = answer();
    await act(async () => void window.dispatchEvent(new Event("defaults-changed")));
    expect(await screen.findByRole("button", { name: "Configure" })).toBeTruthy();

    const more = screen.getAllByRole("button", { name: /^\+\d+ more$/ });
    const before = document.querySelectorAll(".dropzone-sticker").length;
    fireEvent.click(more[0]!);
    expect(document.querySelectorAll(".dropzone-sticker").length).toBeGreaterThan(before);
  });

  it("describes a drag in a live region that was there before it", () => {
    const { rerender } = render(<StartScreen dragPaths={null} open={() => {}} defaultApps={() => {}} />);
    const live = document.querySelector('[aria-live="polite"]')!;
    expect(live.textContent).toContain("Drop any document");
    rerender(<StartScreen dragPaths={["/d/a.pdf", "/d/b.xyz"]} open={() => {}} defaultApps={() => {}} />);
    expect(document.querySelector('[aria-live="polite"]')).toBe(live);
    expect(live.isConnected).toBe(true);
    expect(live.querySelector("h2")!.textContent).toBe("Let go to open 2 files");
    expect(document.querySelector(".dropzone")!.classList.contains("active")).toBe(true);
  });
});
