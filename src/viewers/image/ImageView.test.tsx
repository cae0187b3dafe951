import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";

import { StatisticsContext, ToolbarSlotContext } from "../services/contexts";
import { clearViewState } from "../services/viewState";
import type { DocumentRecord } from "../types";
import { ImageView } from "./ImageView";

const picture = (name: string, modified = 7): DocumentRecord => ({
  path: `/p/${name}`,
  name,
  ext: name.split(".").pop()!,
  size: 100,
  modified,
  isText: false,
});

class NoResize {
  observe() {}
  disconnect() {}
}

// The view area measures 800 x 600.
const areaSize = (name: "clientWidth" | "clientHeight", value: number) =>
  Object.defineProperty(HTMLElement.prototype, name, {
    configurable: true,
    get(this: HTMLElement) {
      return this.classList.contains("image-area") ? value : 0;
    },
  });

beforeEach(() => {
  vi.stubGlobal("ResizeObserver", NoResize);
  areaSize("clientWidth", 800);
  areaSize("clientHeight", 600);
});
afterEach(() => {
  delete (HTMLElement.prototype as { clientWidth?: number }).clientWidth;
  delete (HTMLElement.prototype as { clientHeight?: number }).clientHeight;
  for (const name of ["photo.jpg", "icon.png", "shot.dng", "old.heic"]) clearViewState(`/p/${name}`);
});

const lines: string[][] = [];
const wrap = (ui: ReactNode) => {
  const slot = document.createElement("div");
  document.body.append(slot);
  return (
    <ToolbarSlotContext.Provider value={slot}>
      <StatisticsContext.Provider value={(_path, entries) => lines.push(entries)}>{ui}</StatisticsContext.Provider>
    </ToolbarSlotContext.Provider>
  );
};

const img = () => document.querySelector<HTMLImageElement>(".image-picture")!;

/** The web view finishes loading a picture of this natural size. */
function load(w: number, h: number) {
  Object.defineProperty(img(), "naturalWidth", { value: w, configurable: true });
  Object.defineProperty(img(), "naturalHeight", { value: h, configurable: true });
  fireEvent.load(img());
}

describe("ImageView", () => {
  it("fits a large photo, then shows it at actual size", () => {
    render(wrap(<ImageView doc={picture("photo.jpg")} zoom={1} onOpenPath={() => {}} />));
    expect(img().src).toBe("asset://localhost/%2Fp%2Fphoto.jpg?v=7");
    expect(img().style.visibility).toBe("hidden");
    expect(document.querySelector(".viewer-message")).not.toBeNull();
    load(4000, 3000);
    expect(lines.at(-1)).toEqual(["4000 \u00d7 3000 pixels"]);
    expect([img().style.width, img().style.height, img().style.visibility]).toEqual(["757px", "568px", ""]);
    expect(document.querySelector<HTMLElement>(".image-area")!.style.cursor).toBe("");

    fireEvent.click(screen.getByLabelText("Actual size"));
    expect([img().style.width, img().style.height]).toEqual(["4000px", "3000px"]);
    expect(document.querySelector<HTMLElement>(".image-area")!.style.cursor).toBe("grab");
  });

  it("never enlarges a small icon, and shows its pixels at zoom 3", () => {
    const view = render(wrap(<ImageView doc={picture("icon.png")} zoom={1} onOpenPath={() => {}} />));
    load(16, 16);
    expect([img().style.width, img().style.imageRendering]).toEqual(["16px", ""]);
    view.rerender(wrap(<ImageView doc={picture("icon.png")} zoom={3} onOpenPath={() => {}} />));
    expect([img().style.width, img().style.imageRendering]).toEqual(["48px", "pixelated"]);
  });

  it("keeps a decoding failure to its own stamp", () => {
    const view = render(wrap(<ImageView doc={picture("old.heic", 1)} zoom={1} onOpenPath={() => {}} />));
    fireEvent.error(img());
    expect(screen.getByRole("alert").textContent).toContain("This picture format can't be shown on this system yet.");
    view.rerender(wrap(<ImageView doc={picture("old.heic", 2)} zoom={1} onOpenPath={() => {}} />));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(img().src).toBe("asset://localhost/%2Fp%2Fold.heic?v=2");
  });

  it("shows the largest JPEG inside a raw photo from an object address", async () => {
    const jpeg = [0xff, 0xd8, 0xff, 0xc0, 0, 11, 8, 0, 1, 0, 1, 1, 1, 0x11, 0, 0xff, 0xda, 0, 8, 1, 1, 0, 0, 0x3f, 0, 0x12, 0xff, 0xd9];
    vi.stubGlobal("fetch", async () => new Response(new Uint8Array([9, 9, ...jpeg, 9])));
    const made: Blob[] = [];
    const revoked: string[] = [];
    const { createObjectURL, revokeObjectURL } = URL;
    onTestFinished(() => {
      Object.assign(URL, { createObjectURL, revokeObjectURL });
    });
    URL.createObjectURL = (blob: Blob) => {
      made.push(blob);
      return "blob:raw-preview";
    };
    URL.revokeObjectURL = (url: string) => void revoked.push(url);

    const view = render(wrap(<ImageView doc={picture("shot.dng")} zoom={1} onOpenPath={() => {}} />));
    await waitFor(() => expect(img()?.getAttribute("src")).toBe("blob:raw-preview"));
    expect(made.map((b) => [b.type, b.size])).toEqual([["image/jpeg", jpeg.length]]);
    view.unmount();
    expect(revoked).toEqual(["blob:raw-preview"]);
  });
});
