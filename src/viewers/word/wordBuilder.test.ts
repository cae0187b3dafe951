import { describe, expect, it } from "vitest";

import { applyPageDefaults } from "./wordBuilder";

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
