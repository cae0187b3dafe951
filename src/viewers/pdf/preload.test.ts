import { afterEach, describe, expect, it, vi } from "vitest";

import { assetUrl } from "../../platform";
import { openedAhead, preload } from "./preload";

// A stand-in for the engine that records what it opened and destroyed.
const engine = vi.hoisted(() => ({ opened: [] as string[], destroyed: [] as string[] }));
vi.mock("./pdfDocument", () => ({
  openPdf: (url: string) => {
    engine.opened.push(url);
    return {
      url,
      promise: new Promise(() => {}),
      destroy: async () => void engine.destroyed.push(url),
    };
  },
}));

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => {
  vi.useRealTimers();
  engine.opened.length = 0;
  engine.destroyed.length = 0;
});

describe("preload", () => {
  it("opens a launch file ahead, once, for the view of its normal path to take over", async () => {
    preload("/d/./report.pdf");
    preload("/d/report.pdf");
    await settle();
    await settle();
    expect(engine.opened).toEqual([assetUrl("/d/report.pdf")]);
    expect(openedAhead("/d/report.pdf")).toMatchObject({ url: assetUrl("/d/report.pdf") });
    // Handed out once: another view of the document opens its own.
    expect(openedAhead("/d/report.pdf")).toBeUndefined();
  });

  it("answers once the engine is in, with the document opening", async () => {
    await preload("/d/soon.pdf");
    expect(engine.opened).toContain(assetUrl("/d/soon.pdf"));
  });

  it("drops a document that no view takes within half a minute", async () => {
    vi.useFakeTimers();
    preload("/d/orphan.pdf");
    await vi.advanceTimersByTimeAsync(29_999);
    expect(engine.destroyed).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(engine.destroyed).toEqual([assetUrl("/d/orphan.pdf")]);
    expect(openedAhead("/d/orphan.pdf")).toBeUndefined();
  });
});
