import { act, cleanup, configure, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installFakeHost, type FakeHost } from "../../platform/fakeHost";
import { ToolbarSlotContext } from "../services/contexts";
import { clearViewState } from "../services/viewState";
import type { DocumentRecord } from "../types";
import { CodeView } from "./CodeView";

// Colouring and rendering share a machine that may be busy.
configure({ asyncUtilTimeout: 30_000 });

let host: FakeHost;
let slot: HTMLElement;

beforeEach(() => {
  host = installFakeHost();
  slot = document.createElement("div");
  document.body.appendChild(slot);
  // counting runs in a worker, which the test page does not have
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  slot.remove();
  host.uninstall();
});

function show(name: string, text: string) {
  const ext = name.slice(name.lastIndexOf(".") + 1);
  const doc: DocumentRecord = { path: `/w/${name}`, name, ext, size: text.length, modified: 1, isText: true };
  clearViewState(doc.path);
  host.handle("read_text", () => text);
  render(
    <ToolbarSlotContext.Provider value={slot}>
      <CodeView doc={doc} zoom={1} onOpenPath={() => {}} />
    </ToolbarSlotContext.Provider>,
  );
}

const toolbar = () => within(slot);
const lineTexts = () =>
  Array.from(document.querySelectorAll(".code-line"), (l) => [l.getAttribute("data-n"), l.textContent]);

describe("code viewer", { timeout: 120_000 }, () => {
  it("shows numbered lines at once, then coloured, with a wrap switch", async () => {
    show("a.ts", "const a = 1;\r\nlet b = '<x>';\n");
    expect(await screen.findByText("const a = 1;")).toBeTruthy();
    expect(lineTexts()).toEqual([["1", "const a = 1;"], ["2", "let b = '<x>';"]]);
    await waitFor(() => expect(document.querySelector(".code-src span[style]")).not.toBeNull());
    expect(lineTexts()).toEqual([["1", "const a = 1;"], ["2", "let b = '<x>';"]]);
    // tokens of the theme's text colour are bare text, drawn in it by their block
    const block = document.querySelector<HTMLElement>(".code-block.coloured")!;
    expect(block.querySelector(".code-lines")!.getAttribute("style")).toBe("color:#24292e");
    expect(block.querySelector(".code-lines")!.innerHTML).not.toMatch(/color:#24292e/i);
    expect(block.querySelector('.code-line[data-n="2"] .code-src')!.innerHTML).toMatch(/^<span[^>]*>let<\/span> b /);

    const wrap = toolbar().getByRole("button", { name: "Wrap lines" });
    expect(wrap.getAttribute("aria-pressed")).toBe("false");
    expect(wrap.getAttribute("data-tooltip")).toBe("Wrap lines");
    fireEvent.click(wrap);
    expect(wrap.getAttribute("aria-pressed")).toBe("true");
    expect(wrap.getAttribute("data-tooltip")).toBe("Don't wrap lines");
    expect(document.querySelector(".code-view.wrap")).not.toBeNull();
    // no View choice for files other than json
    expect(toolbar().queryByRole("radiogroup")).toBeNull();
  });

  it("colours anew when the appearance turns dark", async () => {
    show("k.ts", "const a = 1;\n");
    const keyword = () => document.querySelector(".code-src span")?.getAttribute("style");
    await waitFor(() => expect(keyword()).toBe("color:#D73A49;"));
    document.documentElement.setAttribute("data-theme", "dark");
    try {
      await waitFor(() => expect(keyword()).toBe("color:#F97583;"));
    } finally {
      document.documentElement.removeAttribute("data-theme");
    }
  });

  it("sizes the gutter for the line count and keeps a lone empty line", async () => {
    show("big.ini", "x=1\n".repeat(1000));
    await waitFor(() => expect(document.querySelectorAll(".code-line")).toHaveLength(1000));
    const view = document.querySelector<HTMLElement>(".code-view")!;
    expect(view.style.getPropertyValue("--code-digits")).toBe("4");
    // each block of 500 lines numbers its own lines as one column
    const numbers = Array.from(view.querySelectorAll<HTMLElement>(".code-block"), (b) => b.dataset.numbers!.split("\n"));
    expect(numbers.map((n) => [n.length, n[0], n.at(-1)])).toEqual([
      [500, "1", "500"],
      [500, "501", "1000"],
    ]);
    cleanup();
    show("empty.c", "\n");
    await waitFor(() => expect(lineTexts()).toEqual([["1", ""]]));
  });

  it("keeps blocks away from the screen as one text each and numbers the lines of those near it", async () => {
    const watches: { report: IntersectionObserverCallback }[] = [];
    vi.stubGlobal(
      "IntersectionObserver",
      class {
        constructor(report: IntersectionObserverCallback) {
          watches.push({ report });
        }
        observe() {}
        disconnect() {}
      },
    );
    const lines = Array.from({ length: 1500 }, (_, i) => (i === 998 ? '"""two' : i === 1001 ? 'lines"""' : `x${i} = ${i}`));
    show("long.py", lines.join("\n") + "\n");
    const blocks = () => Array.from(document.querySelectorAll<HTMLElement>(".code-block"));
    const held = () =>
      blocks().map((b) =>
        b.querySelector(".code-text") ? "text" : b.querySelector(".code-src span[style]") ? "coloured" : "lines",
      );
    // what find, select-all and copying read: every line, in order
    const pageText = () =>
      blocks()
        .map(
          (b) =>
            b.querySelector(".code-text")?.textContent ??
            Array.from(b.querySelectorAll(".code-src"), (l) => l.textContent).join("\n"),
        )
        .join("\n");
    await waitFor(() => expect(held()).toEqual(["coloured", "text", "text"]));
    expect(pageText()).toBe(lines.join("\n"));
    expect(blocks().map((b) => b.dataset.numbers!.split("\n").at(-1))).toEqual(["500", "1000", "1500"]);

    // a selection that reaches into a block keeps it as it is
    const third = blocks()[2]!;
    getSelection()!.selectAllChildren(third.querySelector(".code-text")!);
    const near = (i: number, on: boolean) => ({ target: blocks()[i]!, isIntersecting: on }) as unknown as IntersectionObserverEntry;
    act(() => watches[0]!.report([near(0, false), near(2, true)], {} as IntersectionObserver));
    await waitFor(() => expect(held()[0]).toBe("text"));
    expect(held()[2]).toBe("text");
    act(() => {
      getSelection()!.removeAllRanges();
      document.dispatchEvent(new Event("selectionchange"));
    });
    await waitFor(() => expect(held()).toEqual(["text", "text", "coloured"]));
    expect(pageText()).toBe(lines.join("\n"));
    // the string that opened in the block before stays coloured as a string
    const line = (n: number) => third.querySelector(`.code-line[data-n="${n}"] .code-src`)!;
    expect(line(1001).innerHTML).toBe(line(1002).innerHTML.replace('lines"""', "x1000 = 1000"));
  });

  it("notes a text over the colouring limit and leaves it plain", async () => {
    show("min.js", "x".repeat(1_048_577));
    expect(await screen.findByText("This file is large, so it is shown without colours.")).toBeTruthy();
    cleanup();
    show("ok.js", "x".repeat(1_048_576));
    await screen.findAllByText(/^x+$/);
    expect(screen.queryByText(/This file is large/)).toBeNull();
  });
});

describe("JSON tree", { timeout: 120_000 }, () => {
  it("folds below depth 1, keeps big integers as written and switches to text", async () => {
    show("d.json", '{"id": 12345678901234567890, "list": [1, {"deep": true}], "none": {}}');
    await screen.findByText("12345678901234567890");
    const tree = document.querySelector(".json-tree")!;
    expect(tree.textContent).toContain('"list": [2 items');
    // the object inside the list (depth 2) starts folded
    expect(tree.textContent).toContain("{…}1 key");
    expect(tree.textContent).not.toContain('"deep"');
    // an empty object: brackets at once, a disabled caret, no size
    const none = screen.getByText('"none"').closest(".json-row")!;
    expect(none.textContent).toBe('"none": {}');
    expect(within(none as HTMLElement).getByRole("button").hasAttribute("disabled")).toBe(true);

    fireEvent.click(screen.getAllByRole("button", { name: "Unfold" })[0]!);
    expect(tree.textContent).toContain('"deep": true');
    fireEvent.click(screen.getByText('"list"'));
    expect(tree.textContent).not.toContain('"deep"');

    // the tree hides the wrap switch; the text view shows it
    expect(toolbar().queryByRole("button", { name: "Wrap lines" })).toBeNull();
    fireEvent.click(toolbar().getByLabelText("Text"));
    expect(document.querySelector(".json-tree")).toBeNull();
    expect(document.querySelector(".code-view")!.textContent).toContain("12345678901234567890");
    expect(toolbar().getByRole("button", { name: "Wrap lines" })).toBeTruthy();
    fireEvent.click(toolbar().getByLabelText("Tree"));
    // the fold state starts afresh
    expect(document.querySelector(".json-tree")!.textContent).not.toContain('"deep"');
  });

  it("shows 200 children at a time", async () => {
    show("n.json", JSON.stringify(Array.from({ length: 450 }, (_, i) => i)));
    const more = await screen.findByRole("button", { name: "Show 200 more of 250" });
    expect(document.querySelectorAll(".json-children > .json-row")).toHaveLength(201);
    fireEvent.click(more);
    fireEvent.click(screen.getByRole("button", { name: "Show 50 more of 50" }));
    expect(document.querySelectorAll(".json-children > .json-row")).toHaveLength(450);
  });

  it("opens invalid JSON as text with Tree disabled and the parser's message", async () => {
    show("bad.json", '{"a": 1,}');
    await screen.findByText('{"a": 1,}');
    const tree = toolbar().getByLabelText("Tree") as HTMLInputElement;
    expect(tree.disabled).toBe(true);
    expect((toolbar().getByLabelText("Text") as HTMLInputElement).checked).toBe(true);
    expect(tree.closest("label")!.getAttribute("data-tooltip")).toMatch(/^Not valid JSON: .*JSON/);
    await act(async () => {});
  });
});
