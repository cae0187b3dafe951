import { cleanup, render, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { clearViewState } from "../services/viewState";
import type { DocumentRecord } from "../types";
import { DocumentHost, type PageBuilder } from "./DocumentHost";

const doc: DocumentRecord = { path: "/d/a.docx", name: "a.docx", ext: "docx", size: 10, modified: 1, isText: false };

afterEach(() => {
  cleanup();
  clearViewState(doc.path);
});

function show(build: PageBuilder, onOpenPath: (path: string) => void = () => {}) {
  vi.stubGlobal("fetch", async () => new Response(new Uint8Array([1, 2, 3])));
  return render(<DocumentHost doc={doc} zoom={1} onOpenPath={onOpenPath} build={build} />);
}

const shadow = () => document.querySelector(".word-pages")!.shadowRoot;

describe("document render host", () => {
  it("shows the builder's failure with the viewer's sentence", async () => {
    show(async () => {
      throw new Error("end of central directory not found");
    });
    await waitFor(() =>
      expect(document.querySelector(".viewer-message[role=alert] p")?.textContent).toBe(
        "This document could not be shown. end of central directory not found",
      ),
    );
  });

  it("shows sanitised pages in its shadow root and keeps font faces out of the page head", async () => {
    const added: string[] = [];
    vi.stubGlobal(
      "FontFace",
      class {
        constructor(public family: string) {
          added.push(family);
        }
        load = () => Promise.resolve(this);
      },
    );
    Object.defineProperty(document, "fonts", { configurable: true, value: { add() {}, delete() {} } });
    show(async () => {
      const page = document.createElement("section");
      page.innerHTML = `<h1 id="Chapter 2">Title</h1><form><input></form><a href="../Other/b.docx">next</a>`;
      const fonts = document.createElement("style");
      fonts.textContent = `@font-face { font-family: "Segoe UI"; src: url(data:font/ttf;base64,AA==) } @font-face { font-family: "Doc Font"; src: url(data:font/ttf;base64,AA==) }`;
      return [fonts, page];
    });
    await waitFor(() => expect(shadow()?.querySelector("h1")?.textContent).toBe("Title"));
    expect(shadow()!.querySelector("form, input")).toBeNull();
    expect(document.head.querySelector("style[data-word-fonts]")).toBeNull();
    expect(added).toEqual(["Doc Font"]);
  });

  it("opens a relative link as a document of its own", async () => {
    const opened: string[] = [];
    show(
      async () => {
        const a = document.createElement("a");
        a.href = "../Other/b.docx";
        a.textContent = "next";
        return [a];
      },
      (path) => void opened.push(path),
    );
    await waitFor(() => expect(shadow()?.querySelector("a")).toBeTruthy());
    shadow()!.querySelector("a")!.click();
    expect(opened).toEqual(["/Other/b.docx"]);
  });
});
