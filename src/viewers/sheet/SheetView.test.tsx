import { render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

import { StatisticsContext } from "../services/contexts";
import type { DocumentRecord } from "../types";
import { SheetBuilder } from "./parse/sheetBuilder";
import type { SheetRecord } from "./parse/sheetBuilder";

const answer = vi.hoisted(() => ({ sheets: [] as SheetRecord[] }));

vi.mock("../services/loaders", () => ({ workerSource: async () => new ArrayBuffer(8) }));
vi.mock("./sheetClient", () => ({
  parseSheets: () => ({ promise: Promise.resolve(answer.sheets), cancel() {} }),
}));

const { SheetView } = await import("./SheetView");

const doc: DocumentRecord = { path: "/p/book.xlsx", name: "book.xlsx", ext: "xlsx", size: 8, modified: 1, isText: false };

function sheet(name: string, rows: string[][]): SheetRecord {
  const b = new SheetBuilder();
  for (const row of rows) {
    for (const text of row) b.cell(text);
    b.endRow();
  }
  return b.done(name, false);
}

// Generous for a loaded machine.
const WAIT = { timeout: 10000 };

let lines: string[][] = [];
const show = () =>
  render(
    <StatisticsContext.Provider value={(_path, entries) => void lines.push(entries)}>
      <SheetView doc={doc} zoom={1} onOpenPath={() => {}} />
    </StatisticsContext.Provider>,
  );

beforeEach(() => {
  lines = [];
});

describe("SheetView", () => {
  it("says so when a workbook holds no sheet", async () => {
    answer.sheets = [];
    show();
    expect(await screen.findByText("This workbook has no sheets.", {}, WAIT)).toBeTruthy();
  });

  it("reports sheets and the shown sheet's size, and switches sheets", async () => {
    answer.sheets = [sheet("One", [["a", "b"], ["c"]]), sheet("Two", [["x"]]), sheet("Empty", [])];
    show();
    await waitFor(() => expect(lines.at(-1)).toEqual(["3 sheets", "2 rows × 2 columns"]), WAIT);
    const radios = screen.getAllByRole("radio");
    expect(radios.map((r) => r.parentElement!.textContent)).toEqual(["One", "Two", "Empty"]);
    radios[2]!.click();
    await waitFor(() => expect(lines.at(-1)).toEqual(["3 sheets", "Empty sheet"]), WAIT);
    radios[1]!.click();
    await waitFor(() => expect(lines.at(-1)).toEqual(["3 sheets", "1 row × 1 column"]), WAIT);
  });
});
