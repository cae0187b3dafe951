import { act, cleanup, configure, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installFakeHost, type FakeHost } from "../../platform/fakeHost";
import { StatisticsContext, ToolbarSlotContext } from "../services/contexts";
import type { DocumentRecord } from "../types";
import { NotebookView } from "./NotebookView";

// Colouring and rendering share a machine that may be busy.
configure({ asyncUtilTimeout: 30_000 });

let host: FakeHost;
let slot: HTMLElement;
let stats: string[][];

beforeEach(() => {
  host = installFakeHost();
  slot = document.createElement("div");
  document.body.appendChild(slot);
  stats = [];
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  slot.remove();
  host.uninstall();
});

async function show(text: string) {
  const doc: DocumentRecord = { path: "/nb/a.ipynb", name: "a.ipynb", ext: "ipynb", size: 1, modified: 1, isText: true };
  host.handle("read_text", () => text);
  render(
    <StatisticsContext.Provider value={(_path, entries) => stats.push([...entries])}>
      <ToolbarSlotContext.Provider value={slot}>
        <NotebookView doc={doc} zoom={1} onOpenPath={() => {}} />
      </ToolbarSlotContext.Provider>
    </StatisticsContext.Provider>,
  );
  await act(async () => {});
}

const contents = () => within(slot).getByRole("button", { name: "Contents" });

describe("notebook viewer", { timeout: 120_000 }, () => {
  it("shows cells, the statistics line and a contents menu of Markdown headings", async () => {
    await show(
      JSON.stringify({
        metadata: { kernelspec: { display_name: "Python 3" } },
        cells: [
          { cell_type: "markdown", source: "# Intro\n#### Too deep" },
          { cell_type: "code", execution_count: 1, source: "print(1)", outputs: [{ output_type: "stream", name: "stdout", text: "1\n" }] },
          { cell_type: "markdown", source: "## Intro" },
        ],
      }),
    );
    expect(await screen.findByText("In [1]:")).toBeTruthy();
    expect(screen.getByText("Out [1]:")).toBeTruthy();
    expect(stats.at(-1)).toEqual(["3 cells", "Python 3"]);
    await act(async () => {});
    expect(contents().hasAttribute("disabled")).toBe(false);
    contents().click();
    await act(async () => {});
    // level 4 is left out; both cells made "intro" on their own
    const rows = within(document.querySelector(".contents-menu")!).getAllByRole("button");
    expect(rows.map((r) => r.textContent)).toEqual(["Intro", "Intro"]);
  });

  it("keeps the contents menu, disabled, without headings", async () => {
    await show(JSON.stringify({ cells: [{ cell_type: "raw", source: "x" }] }));
    expect(await screen.findByText("x")).toBeTruthy();
    expect(contents().hasAttribute("disabled")).toBe(true);
    expect(stats.at(-1)).toEqual(["1 cell", "python"]);
  });

  it("shows a notebook that cannot be read as a failure", async () => {
    await show("{ not json");
    const alert = await screen.findByRole("alert");
    expect(alert.textContent).toMatch(/^This notebook could not be read\. .*JSON/);
  });
});
