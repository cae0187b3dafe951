import { describe, expect, it } from "vitest";

import { deflatedRun, zipOf } from "../../formats/testing/zipWriter";
import { applyPageDefaults, buildWordPages } from "./wordBuilder";

describe("applyPageDefaults", () => {
  function section(style: string): HTMLElement {
    const el = document.createElement("section");
    el.setAttribute("style", style);
    applyPageDefaults(el);
    return el;
  }

  it("gives a section without page settings a Letter page with one-inch margins", () => {
    const el = section("");
    expect([el.style.paddingLeft, el.style.paddingTop, el.style.width, el.style.minHeight]).toEqual([
      "72pt",
      "72pt",
      "612pt",
      "792pt",
    ]);
  });

  it("keeps the document's own size and margins", () => {
    const el = section("padding-left: 50pt; padding-top: 40pt; width: 595pt; min-height: 842pt");
    expect([el.style.paddingLeft, el.style.paddingTop, el.style.width, el.style.minHeight]).toEqual([
      "50pt",
      "40pt",
      "595pt",
      "842pt",
    ]);
  });
});

describe("buildWordPages", () => {
  it("fails with the zip reader's sentence for a part that unpacks past its listed size, before the library unpacks it", async () => {
    const doc = zipOf([{ name: "word/document.xml", method: 8, data: deflatedRun(300 * 1024 * 1024), size: 10 }]);
    await expect(buildWordPages(doc.slice().buffer)).rejects.toThrow(
      "This entry is damaged: it unpacks to more than its listed size.",
    );
  });
});
