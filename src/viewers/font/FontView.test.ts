import { describe, expect, it } from "vitest";

import { fontDetail, fontTitle } from "./FontView";

describe("specimen title and detail line", () => {
  it.each([
    // [info, title, detail]
    [{ family: "Quill", style: "Regular", version: "Version 1.0" }, "Quill", "Regular · TTF · Version 1.0"],
    [{ family: "Quill", style: "Bold Italic" }, "Quill Bold Italic", "Bold Italic · TTF"],
    [{ family: "Quill" }, "Quill", "TTF"],
    [{}, "Quill-Book.v2", "TTF"],
  ])("%j", (info, title, detail) => {
    expect(fontTitle(info, { name: "Quill-Book.v2.ttf" })).toBe(title);
    expect(fontDetail(info, "ttf")).toBe(detail);
  });
});
