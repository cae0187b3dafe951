import { fireEvent, render, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installFakeHost, type FakeHost } from "../../platform/fakeHost";
import { StatisticsContext, ToolbarSlotContext } from "../services/contexts";
import type { DocumentRecord } from "../types";
import { Fb2View } from "./Fb2View";

const BOOK = `<?xml version="1.0"?>
<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0" xmlns:l="http://www.w3.org/1999/xlink">
  <description><title-info><book-title>Same ids</book-title></title-info></description>
  <body><section><title>Start</title><p>Go to <a l:href="#n1" type="note">1</a> now.</p></section></body>
  <body name="notes"><section id="n1"><p>The note.</p></section></body>
</FictionBook>`;

let host: FakeHost;
let stats: string[][];

beforeEach(() => {
  host = installFakeHost();
  stats = [];
  vi.stubGlobal("fetch", async () => new Response(BOOK));
});

afterEach(() => host.uninstall());

const doc = (name: string): DocumentRecord => ({ path: `/b/${name}`, name, ext: "fb2", size: 1, modified: 1, isText: true });

describe("FictionBook viewer", () => {
  it("scrolls a note link and a contents entry inside its own pane", async () => {
    const slots = [document.createElement("div"), document.createElement("div")];
    for (const slot of slots) document.body.appendChild(slot);
    const scrolled: string[] = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(`${this.closest("[data-pane]")!.getAttribute("data-pane")}:${this.id || this.tagName}`);
    };
    render(
      <StatisticsContext.Provider value={(_p, entries) => stats.push(entries)}>
        {["left", "right"].map((pane, i) => (
          <div data-pane={pane} key={pane}>
            <ToolbarSlotContext.Provider value={slots[i]!}>
              <Fb2View doc={doc(`${pane}.fb2`)} zoom={1} onOpenPath={() => {}} />
            </ToolbarSlotContext.Provider>
          </div>
        ))}
      </StatisticsContext.Provider>,
    );
    const right = document.querySelector('[data-pane="right"]') as HTMLElement;
    fireEvent.click(await within(right).findByRole("link", { name: "1" }));
    expect(scrolled).toEqual(["right:n1"]);

    fireEvent.click(within(slots[1]!).getByRole("button", { name: "Contents" }));
    fireEvent.click(within(slots[1]!).getByRole("button", { name: "Start" }));
    expect(scrolled).toEqual(["right:n1", "right:fb2-heading-0"]);
    expect(stats).toContainEqual(["7 words"]);
    for (const slot of slots) slot.remove();
  });

  it.each([
    // [link, id it scrolls to]
    ["#50%off", "50%off"],
    ["#note%201", "note 1"],
  ])("follows the link %s to the id %s", async (href, id) => {
    const book = `<?xml version="1.0"?>
<FictionBook xmlns="http://www.gribuser.ru/xml/fictionbook/2.0" xmlns:l="http://www.w3.org/1999/xlink">
  <body><section><p><a l:href="${href}">jump</a></p></section></body>
  <body name="notes"><section id="${id}"><p>There.</p></section></body>
</FictionBook>`;
    vi.stubGlobal("fetch", async () => new Response(book));
    const scrolled: string[] = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this.id);
    };
    const { findByRole } = render(<Fb2View doc={doc("jump.fb2")} zoom={1} onOpenPath={() => {}} />);
    fireEvent.click(await findByRole("link", { name: "jump" }));
    expect(scrolled).toEqual([id]);
  });
});
