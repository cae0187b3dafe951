import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { ActivePaneContext, StatisticsContext, ToolbarSlotContext } from "../services/contexts";
import { clearViewState } from "../services/viewState";
import type { DocumentRecord } from "../types";
import { SlidesView } from "./SlidesView";
import type { SlideDeck } from "./deck";

const reader = vi.hoisted(() => ({
  decks: [] as { ext: string }[],
  answer: null as null | (() => Promise<unknown>),
  closed: 0,
}));

// One load state for every render, as the real loader keeps its answer.
const loaded = vi.hoisted(() => ({ state: "ready", value: new ArrayBuffer(4) }));
vi.mock("../services/loaders", () => ({ useLoadState: () => loaded }));
vi.mock("./loadDeck", () => ({
  loadDeck: (ext: string) => {
    reader.decks.push({ ext });
    return reader.answer!();
  },
}));

/** A deck of slides with the given titles; notes where a text is given. */
function deck(titles: string[], notes: (string | null)[] = []): SlideDeck {
  return {
    width: 720,
    height: 405,
    slides: titles.map((title, i) => {
      const el = document.createElement("div");
      el.className = "slide";
      const n = notes[i] ? document.createElement("div") : null;
      if (n) n.textContent = notes[i]!;
      return { el, title, notes: n };
    }),
    close: () => {
      reader.closed++;
    },
  };
}

const doc: DocumentRecord = { path: "/d/talk.pptx", name: "talk.pptx", ext: "pptx", size: 9, modified: 5, isText: false };

beforeEach(() => {
  Element.prototype.scrollIntoView = vi.fn();
});
afterEach(() => {
  clearViewState(doc.path);
  reader.decks.length = 0;
  reader.closed = 0;
});

async function show(answer: () => Promise<unknown>, active = true, record = doc) {
  reader.answer = answer;
  const slot = document.createElement("div");
  document.body.append(slot);
  const lines: string[][] = [];
  const view = render(
    <ToolbarSlotContext.Provider value={slot}>
      <ActivePaneContext.Provider value={active}>
        <StatisticsContext.Provider value={(_path, entries) => lines.push(entries)}>
          <SlidesView doc={record} zoom={1} onOpenPath={() => {}} />
        </StatisticsContext.Provider>
      </ActivePaneContext.Provider>
    </ToolbarSlotContext.Provider>,
  );
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
  const root = () => document.querySelector(".slides-host")!.shadowRoot!;
  return { slot, lines, view, root };
}

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const counter = (slot: HTMLElement) => slot.querySelector(".slides-count")!.textContent;

describe("SlidesView", () => {
  it("shows a one-slide deck as 1 of 1, both buttons off and no current frame", async () => {
    const { slot, lines, root } = await show(async () => deck(["Only"]));
    expect(counter(slot)).toBe("1 of 1");
    expect(button("Previous slide").disabled).toBe(true);
    expect(button("Next slide").disabled).toBe(true);
    expect(button("Show speaker notes").disabled).toBe(true);
    expect(lines.at(-1)).toEqual(["1 slide"]);
    const frames = root().querySelectorAll("section.slides-frame");
    expect(frames).toHaveLength(1);
    expect(frames[0]!.getAttribute("aria-current")).toBe("false");
    expect(frames[0]!.getAttribute("aria-label")).toBe("Only");
    expect(root().querySelector("style")!.textContent).toContain(".slides-frame");
  });

  it("shows a deck without slides as 0 of 0 with both buttons off, and goes nowhere", async () => {
    const { slot, lines, root } = await show(async () => deck([]));
    expect(counter(slot)).toBe("0 of 0");
    expect(button("Previous slide").disabled).toBe(true);
    expect(button("Next slide").disabled).toBe(true);
    expect(lines.at(-1)).toEqual(["0 slides"]);
    expect(root().querySelectorAll("section")).toHaveLength(0);
    fireEvent.keyDown(window, { key: "End" });
    fireEvent.keyDown(window, { key: "ArrowRight" });
    expect(counter(slot)).toBe("0 of 0");
    expect(Element.prototype.scrollIntoView).not.toHaveBeenCalled();
  });

  it("moves with buttons and keys, marks the current frame and lists untitled slides by number", async () => {
    const { slot, root } = await show(async () => deck(["", "Second", ""]));
    const frames = () => Array.from(root().querySelectorAll("section")).map((f) => f.getAttribute("aria-current"));
    expect(frames()).toEqual(["true", "false", "false"]);
    expect(root().querySelector("section")!.getAttribute("aria-label")).toBe("Slide 1");
    fireEvent.click(button("Next slide"));
    expect(counter(slot)).toBe("2 of 3");
    expect(frames()).toEqual(["false", "true", "false"]);
    fireEvent.keyDown(window, { key: " " });
    expect(counter(slot)).toBe("3 of 3");
    expect(button("Next slide").disabled).toBe(true);
    fireEvent.keyDown(window, { key: " ", shiftKey: true });
    expect(counter(slot)).toBe("2 of 3");
    fireEvent.keyDown(window, { key: "Home" });
    expect(counter(slot)).toBe("1 of 3");
    fireEvent.keyDown(window, { key: "ArrowRight", ctrlKey: true });
    expect(counter(slot)).toBe("1 of 3");

    const input = document.createElement("input");
    document.body.append(input);
    fireEvent.keyDown(input, { key: " " });
    expect(counter(slot)).toBe("1 of 3");

    fireEvent.click(button("Contents"));
    expect(screen.getAllByRole("button").map((b) => b.textContent).filter((t) => /Slide|Second/.test(t ?? ""))).toEqual([
      "Slide 11",
      "Second2",
      "Slide 33",
    ]);
    fireEvent.click(screen.getByRole("button", { name: /Slide 3/ }));
    expect(counter(slot)).toBe("3 of 3");
  });

  it("leaves the keys to the active pane", async () => {
    const { slot } = await show(async () => deck(["a", "b"]), false);
    fireEvent.keyDown(window, { key: "ArrowDown" });
    expect(counter(slot)).toBe("1 of 2");
  });

  it("shows and hides the speaker notes below their frames", async () => {
    const { root } = await show(async () => deck(["a", "b"], ["Say hello", null]));
    const wraps = root().querySelectorAll<HTMLElement>(".slides-notes-wrap");
    expect(wraps).toHaveLength(1);
    expect(wraps[0]!.previousElementSibling!.localName).toBe("section");
    expect(wraps[0]!.hidden).toBe(true);
    fireEvent.click(button("Show speaker notes"));
    expect(wraps[0]!.hidden).toBe(false);
    expect(button("Hide speaker notes").getAttribute("aria-pressed")).toBe("true");
  });

  it("keeps link clicks inside the slides from navigating", async () => {
    const slides = deck(["a"]);
    const link = document.createElement("a");
    link.href = "javascript:alert(1)";
    link.textContent = "go";
    slides.slides[0]!.el.append(link);
    await show(async () => slides);
    const click = new MouseEvent("click", { bubbles: true, cancelable: true, composed: true });
    link.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
  });

  it.each([
    // [extension, reader failure, text]
    ["pptx", new Error("Corrupted zip: missing 12 bytes."), "This presentation could not be shown. Corrupted zip: missing 12 bytes."],
    ["odp", new Error("There is no content.xml in this file."), "This presentation could not be shown. There is no content.xml in this file."],
  ])("shows a .%s reader's failure %j after the fixed sentence", async (ext, failure, text) => {
    await show(() => Promise.reject(failure), true, { ...doc, path: `/d/talk.${ext}`, name: `talk.${ext}`, ext });
    expect(reader.decks).toEqual([{ ext }]);
    expect(screen.getByRole("alert").textContent).toContain(text);
  });

  it("closes the deck when the view goes away", async () => {
    const { view } = await show(async () => deck(["a"]));
    view.unmount();
    expect(reader.closed).toBe(1);
  });
});
