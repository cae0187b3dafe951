import { describe, expect, it } from "vitest";

import { queryWords, resultList, scoreEntry } from "./matchEntries";
import type { CommandSection } from "./matchEntries";

const entry = (title: string, detail = "", section: CommandSection = "Open documents") => ({
  title,
  detail,
  section,
});

describe("scoreEntry", () => {
  // [query, title, detail, score]
  it.each([
    ["", "Anything", "", 3],
    ["   ", "Anything", "", 3],
    ["rep", "Report.pdf", "~/docs", 3],
    ["REP", "report.pdf", "", 3],
    ["rep", "My report.pdf", "", 2],
    ["rep", "notes.md", "~/reports", 1],
    ["rep", "notes.md", "~/docs", 0],
    ["rep 2024", "Report 2024.pdf", "", 3],
    ["2024 rep", "Report 2024.pdf", "", 2],
    ["rep 2025", "Report 2024.pdf", "", 0],
    ["docs rep", "Report.pdf", "~/docs", 1],
    ["pdf ~/d", "a.pdf", "~/docs", 2],
  ])("%j in %j / %j scores %i", (query, title, detail, score) => {
    expect(scoreEntry({ title, detail }, queryWords(query))).toBe(score);
  });
});

describe("resultList", () => {
  const entries = [
    entry("notes.md", "~/reports"),
    entry("My report.pdf", "~/docs"),
    entry("Report.pdf", "~/docs"),
    entry("report-old.txt", "~", "Recent files"),
    entry("Open", "", "Actions"),
    entry("Clear Recent Files", "", "Actions"),
    entry("Rep tool", "", "Recent files"),
  ];

  it("keeps every entry in order with an empty query", () => {
    expect(resultList(entries, "").map((e) => e.title)).toEqual([
      "notes.md",
      "My report.pdf",
      "Report.pdf",
      "report-old.txt",
      "Rep tool",
      "Open",
      "Clear Recent Files",
    ]);
  });

  it("ranks within each section and keeps the sections' order", () => {
    expect(resultList(entries, "rep").map((e) => e.title)).toEqual([
      "Report.pdf",
      "My report.pdf",
      "notes.md",
      "report-old.txt",
      "Rep tool",
    ]);
  });

  it("a matching action still comes after every matching document", () => {
    const list = [entry("reopen.md"), entry("open letter.txt"), entry("Open", "", "Actions")];
    expect(resultList(list, "open").map((e) => e.title)).toEqual(["open letter.txt", "reopen.md", "Open"]);
  });

  it("is empty when nothing matches", () => {
    expect(resultList(entries, "zzz")).toEqual([]);
  });
});
