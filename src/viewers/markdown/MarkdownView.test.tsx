import { act, cleanup, configure, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installFakeHost, type FakeHost } from "../../platform/fakeHost";
import { ToolbarSlotContext } from "../services/contexts";
import { clearViewState } from "../services/viewState";
import type { DocumentRecord } from "../types";
import { MarkdownView } from "./MarkdownView";

// Colouring and rendering share a machine that may be busy.
configure({ asyncUtilTimeout: 30_000 });

let host: FakeHost;
let slot: HTMLElement;

beforeEach(() => {
  host = installFakeHost();
  slot = document.createElement("div");
  document.body.appendChild(slot);
  vi.spyOn(console, "warn").mockImplementation(() => {});
  Element.prototype.scrollIntoView = vi.fn();
});

afterEach(() => {
  cleanup();
  slot.remove();
  host.uninstall();
});

function show(text: string, path = "/home/u/notes/readme.md") {
  const doc: DocumentRecord = { path, name: "readme.md", ext: "md", size: text.length, modified: 1, isText: true };
  clearViewState(path);
  host.handle("read_text", () => text);
  const onOpenPath = vi.fn();
  render(
    <ToolbarSlotContext.Provider value={slot}>
      <div className="page">
        <MarkdownView doc={doc} zoom={1} onOpenPath={onOpenPath} />
      </div>
    </ToolbarSlotContext.Provider>,
  );
  return onOpenPath;
}

const SAMPLE = [
  "---",
  "title: Notes",
  "...",
  "# Usage",
  "",
  "![pic](img/a.png) [other](../other.md) [web](https://example.com) [up](#usage) [ftp](ftp://x)",
  "",
  "## Usage",
  "",
  "```js",
  "let a = 1;",
  "```",
].join("\n");

describe("Markdown viewer", { timeout: 120_000 }, () => {
  it("renders front matter, local pictures, links and a contents menu", async () => {
    const onOpenPath = show(SAMPLE);
    const heading = await screen.findByRole("heading", { level: 1 });
    expect(heading.id).toBe("usage");
    const details = document.querySelector("details.front-matter")!;
    expect(details.hasAttribute("open")).toBe(false);
    expect(within(details as HTMLElement).getByText("Front matter")).toBeTruthy();
    expect(details.querySelector("pre code")!.textContent).toBe("title: Notes");

    expect(screen.getByRole("img").getAttribute("src")).toBe(
      "asset://localhost/" + encodeURIComponent("/home/u/notes/img/a.png"),
    );

    fireEvent.click(screen.getByText("other"));
    expect(onOpenPath).toHaveBeenCalledWith("/home/u/other.md");
    fireEvent.click(screen.getByText("web"));
    expect(host.calls.at(-1)).toEqual({ cmd: "plugin:opener|open_url", args: { url: "https://example.com" } });
    fireEvent.click(screen.getByText("up"));
    expect(Element.prototype.scrollIntoView).toHaveBeenCalledTimes(1);
    const calls = host.calls.length;
    fireEvent.click(screen.getByText("ftp"));
    expect(host.calls).toHaveLength(calls);
    expect(onOpenPath).toHaveBeenCalledTimes(1);

    const contents = await within(slot).findByRole("button", { name: "Contents" });
    expect(contents.hasAttribute("disabled")).toBe(false);
    fireEvent.click(contents);
    expect(screen.getAllByRole("button", { name: "Usage" })).toHaveLength(2);
  });

  it("switches to the source and back", async () => {
    show("# Title\n\n*text*\n");
    await screen.findByRole("heading");
    await within(slot).findByRole("button", { name: "Contents" });
    fireEvent.click(within(slot).getByLabelText("Source"));
    expect(document.querySelector("pre.plain code")!.textContent).toBe("# Title\n\n*text*\n");
    expect(within(slot).queryByRole("button", { name: "Contents" })).toBeNull();
    fireEvent.click(within(slot).getByLabelText("Preview"));
    expect(await screen.findByRole("heading")).toBeTruthy();
  });

  it("offers no contents menu without headings and renders an unclosed fence as a rule", async () => {
    show("---\nnot: closed\n");
    await screen.findByText("not: closed");
    await act(async () => {});
    expect(document.querySelector("hr")).not.toBeNull();
    expect(document.querySelector("details")).toBeNull();
    expect(within(slot).queryByRole("button", { name: "Contents" })).toBeNull();
  });
});
