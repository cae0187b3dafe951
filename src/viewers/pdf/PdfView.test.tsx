import { act, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { StatisticsContext, ToolbarSlotContext } from "../services/contexts";
import { clearViewState } from "../services/viewState";
import type { DocumentRecord } from "../types";
import { PdfView } from "./PdfView";

// A stand-in for the engine: letter-sized pages that draw nothing.
const engine = vi.hoisted(() => ({ opened: [] as string[], destroyed: [] as string[], failure: null as unknown, pages: 1 }));
vi.mock("./pdfDocument", () => {
  const page = {
    getViewport: ({ scale }: { scale: number }) => ({
      width: 612 * scale,
      height: 792 * scale,
      convertToViewportPoint: (x: number, y: number) => [x * scale, (792 - y) * scale],
    }),
    render: () => ({ promise: Promise.resolve(), cancel() {} }),
    streamTextContent: () => null,
    getAnnotations: async () => [],
  };
  return {
    openPdf: (url: string) => {
      engine.opened.push(url);
      const document = { numPages: engine.pages, getPage: async () => page, getOutline: async () => null };
      return {
        promise: engine.failure ? Promise.reject(engine.failure) : Promise.resolve(document),
        destroy: async () => void engine.destroyed.push(url),
      };
    },
    TextLayer: class {
      render = async () => {};
      cancel() {}
    },
    sliceByTasks: () => {},
    pageCanvas: () => document.createElement("canvas"),
  };
});

class NoResize {
  observe() {}
  disconnect() {}
}

afterEach(() => {
  vi.useRealTimers();
  engine.destroyed.length = 0;
  clearViewState(doc.path);
  engine.failure = null;
  engine.opened.length = 0;
});

const doc: DocumentRecord = { path: "/d/report.pdf", name: "report.pdf", ext: "pdf", size: 9, modified: 5, isText: false };

async function show(shown: DocumentRecord = doc) {
  vi.stubGlobal("ResizeObserver", NoResize);
  const slot = document.createElement("div");
  document.body.append(slot);
  const lines: string[][] = [];
  const view = render(
    <ToolbarSlotContext.Provider value={slot}>
      <StatisticsContext.Provider value={(_path, entries) => lines.push(entries)}>
        <PdfView doc={shown} zoom={1} onOpenPath={() => {}} />
      </StatisticsContext.Provider>
    </ToolbarSlotContext.Provider>,
  );
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
  return { slot, lines, view };
}

describe("PdfView", () => {
  it("shows a one-page document as 1 of 1 with both buttons off", async () => {
    const { slot, lines } = await show();
    expect(engine.opened).toEqual(["asset://localhost/%2Fd%2Freport.pdf"]);
    expect(slot.querySelector(".pdf-count")?.textContent).toBe("1 of 1");
    expect(screen.getByRole("button", { name: "Previous page" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Next page" })).toHaveProperty("disabled", true);
    expect(screen.queryByRole("button", { name: "Contents" })).toBeNull();
    expect(lines.at(-1)).toEqual(["1 page"]);
    expect(document.querySelectorAll(".pdf-page")).toHaveLength(1);
  });

  it("counts pages in the statistics line", async () => {
    engine.pages = 12;
    const { slot, lines } = await show();
    engine.pages = 1;
    expect(slot.querySelector(".pdf-count")?.textContent).toBe("1 of 12");
    expect(screen.getByRole("button", { name: "Next page" })).toHaveProperty("disabled", false);
    expect(lines.at(-1)).toEqual(["12 pages"]);
  });

  it("shows the engine's failure as its fixed text", async () => {
    engine.failure = Object.assign(new Error("No password given"), { name: "PasswordException" });
    await show();
    expect(screen.getByRole("alert").textContent).toContain(
      "This PDF is locked with a password. Quillfern can't open locked PDFs yet.",
    );
  });

  it("frees the document a second after its view goes, not while the next one draws", async () => {
    // A path of its own: earlier views are freed on their own timers.
    const { view } = await show({ ...doc, path: "/d/closing.pdf", name: "closing.pdf" });
    vi.useFakeTimers();
    view.unmount();
    await vi.advanceTimersByTimeAsync(900);
    const closing = "asset://localhost/%2Fd%2Fclosing.pdf";
    expect(engine.destroyed).not.toContain(closing);
    await vi.advanceTimersByTimeAsync(100);
    expect(engine.destroyed).toContain(closing);
  });
});
