import { act, fireEvent, render, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";

// Counts the cells read, which is what drawing a row costs.
const reads = vi.hoisted(() => ({ count: 0 }));
vi.mock("./parse/sheetBuilder", async (original) => {
  const real = await original<typeof import("./parse/sheetBuilder")>();
  return {
    ...real,
    cellText: (...args: Parameters<typeof real.cellText>) => {
      reads.count++;
      return real.cellText(...args);
    },
  };
});

const { SheetGrid } = await import("./SheetGrid");
const { TIP_DELAY_MS } = await import("./CellTip");
const { SheetBuilder } = await import("./parse/sheetBuilder");

function table(rows: number, cols: number) {
  const b = new SheetBuilder();
  for (let r = 0; r < rows; r++) {
    for (let c = 0; c < cols; c++) b.cell(`r${r}c${c}`);
    b.endRow();
  }
  return b.done("T", true);
}

/** Sets the scroll area's size and position and lets the grid read them. */
function scrollTo(el: HTMLElement, left: number, top: number) {
  for (const [key, value] of Object.entries({ clientWidth: 640, clientHeight: 220, scrollLeft: left, scrollTop: top })) {
    Object.defineProperty(el, key, { value, configurable: true, writable: true });
  }
  act(() => {
    fireEvent.scroll(el);
  });
}

describe("SheetGrid", () => {
  it("draws a row again only when what it shows changes", async () => {
    const { container } = render(<SheetGrid sheet={table(500, 40)} zoom={1} />);
    const el = container.querySelector<HTMLElement>(".sheet-scroll")!;
    await waitFor(() => expect(el.getAttribute("aria-busy")).toBeNull());
    scrollTo(el, 3, 2);
    const drawn = container.querySelectorAll(".sheet-row").length;
    const cells = container.querySelectorAll(".sheet-row")[1]!.querySelectorAll(".sheet-cell").length;

    // [what changes, scroll left, scroll top, cells read]
    const steps: [string, number, number, number][] = [
      ["a few pixels within the same rows and columns", 10, 9, 0],
      ["one more row comes into view", 10, 23, cells],
      ["a pixel further, the same rows", 10, 24, 0],
    ];
    for (const [what, left, top, read] of steps) {
      reads.count = 0;
      scrollTo(el, left, top);
      expect(reads.count, what).toBe(read);
    }
    expect(container.querySelectorAll(".sheet-row").length).toBe(drawn + 1);
  });

  it("first draws only the rows and columns in view, then those around them, every row as wide throughout", async () => {
    const sizes = [
      vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(640),
      vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(220),
    ];
    try {
      const { container } = render(<SheetGrid sheet={table(500, 40)} zoom={1} />);
      const drawn = () => {
        const rows = [...container.querySelectorAll<HTMLElement>(".sheet-canvas > .sheet-row")];
        return [rows.length, rows[0]!.querySelectorAll(".sheet-cell").length, new Set(rows.map((r) => r.style.width)).size];
      };
      // 220 px of 22 px rows; 640 px less the row numbers over 64 px columns.
      expect(drawn()).toEqual([10, 10, 1]);
      const width = container.querySelector<HTMLElement>(".sheet-canvas > .sheet-row")!.style.width;
      // 8 rows below and 200 px to the right more.
      await waitFor(() => expect(drawn()).toEqual([18, 13, 1]));
      expect(container.querySelector<HTMLElement>(".sheet-canvas > .sheet-row")!.style.width).toBe(width);
    } finally {
      for (const size of sizes) size.mockRestore();
    }
  });

  it("shows a cell's text as its tooltip under a resting pointer, and drops it when the grid scrolls under the pointer or goes", async () => {
    const { container, unmount } = render(<SheetGrid sheet={table(50, 5)} zoom={1} />);
    const el = container.querySelector<HTMLElement>(".sheet-scroll")!;
    scrollTo(el, 0, 0);
    const cell = (text: string) =>
      [...container.querySelectorAll<HTMLElement>(".sheet-cell")].find((c) => c.textContent === text)!;
    const tip = () => document.querySelector(".sheet-tip[role=tooltip]")?.textContent ?? null;
    const rest = () => new Promise((resolve) => setTimeout(resolve, TIP_DELAY_MS + 100));
    // no tooltip of the web view's own, which would outlive the grid
    expect(container.querySelector(".sheet-cell[title]")).toBeNull();

    fireEvent.pointerMove(cell("r3c1"), { clientX: 100, clientY: 90 });
    await waitFor(() => expect(tip()).toBe("r3c1"), { timeout: 2000 });

    // the grid scrolls under the still pointer: the tooltip goes and no other comes
    scrollTo(el, 0, 44);
    expect(tip()).toBeNull();
    await rest();
    expect(tip()).toBeNull();

    fireEvent.pointerMove(cell("r9c2"), { clientX: 120, clientY: 90 });
    await waitFor(() => expect(tip()).toBe("r9c2"), { timeout: 2000 });
    fireEvent.pointerLeave(el);
    expect(tip()).toBeNull();

    fireEvent.pointerMove(cell("r9c3"), { clientX: 200, clientY: 90 });
    await waitFor(() => expect(tip()).toBe("r9c3"), { timeout: 2000 });
    unmount();
    expect(tip()).toBeNull();
  });
});
