import { describe, expect, it } from "vitest";

import { drawExcalidraw, fontFamily } from "./excalidraw";

const scene = (elements: unknown[], extra: Record<string, unknown> = {}) => JSON.stringify({ type: "excalidraw", elements, ...extra });
const rect = { type: "rectangle", x: 0, y: 0, width: 100, height: 50 };
const arrow = (fields: Record<string, unknown>) => ({ type: "arrow", x: 10, y: 10, width: 80, height: 0, points: [[0, 0], [80, 0]], ...fields });

describe("drawExcalidraw", () => {
  it("draws shapes on a canvas with a margin and the scene's background", () => {
    const root = drawExcalidraw(scene([rect, { type: "ellipse", x: 200, y: 0, width: 40, height: 40 }], { appState: { viewBackgroundColor: "#fafafa" } }));
    expect(root.getAttribute("viewBox")).toBe("-24 -24 288 98");
    expect(root.querySelector("rect")?.getAttribute("fill")).toBe("#fafafa");
    expect(root.querySelectorAll("g > rect, g > ellipse")).toHaveLength(2);
  });

  it.each([
    // [arrow fields, arrowheads]
    [{}, 1],
    [{ endArrowhead: null }, 0],
    [{ endArrowhead: "arrow", startArrowhead: "arrow" }, 2],
  ])("an arrow with %j draws %i arrowheads", (fields, heads) => {
    expect(drawExcalidraw(scene([arrow(fields)])).querySelectorAll("polygon")).toHaveLength(heads);
  });

  it("turns an element about its centre and leaves deleted ones out of drawing and bounds", () => {
    const root = drawExcalidraw(scene([{ ...rect, angle: Math.PI / 2 }, { ...rect, x: 5000, isDeleted: true }]));
    expect(root.querySelector("g")?.getAttribute("transform")).toBe("rotate(90 50 25)");
    expect(root.getAttribute("width")).toBe("148");
  });

  it("draws inline pictures and leaves other sources out", () => {
    const png = "data:image/png;base64,iVBORw0KGgo=";
    const root = drawExcalidraw(
      scene(
        [
          { type: "image", x: 0, y: 0, width: 10, height: 10, fileId: "a" },
          { type: "image", x: 20, y: 0, width: 10, height: 10, fileId: "b" },
          { type: "image", x: 40, y: 0, width: 10, height: 10, fileId: "c" },
        ],
        { files: { a: { dataURL: png }, b: { dataURL: "https://example.org/x.png" }, c: { dataURL: "data:text/html,<b>x</b>" } } },
      ),
    );
    expect([...root.querySelectorAll("image")].map((i) => i.getAttribute("href"))).toEqual([png]);
  });

  it("sets text lines at the alignment's anchor in the element's colour and family", () => {
    const root = drawExcalidraw(
      scene([{ type: "text", x: 0, y: 0, width: 100, height: 40, text: "a\n\nb", fontSize: 16, textAlign: "center", strokeColor: "#c00", fontFamily: 3 }]),
    );
    const t = root.querySelector("text")!;
    expect([t.getAttribute("x"), t.getAttribute("y"), t.getAttribute("text-anchor"), t.getAttribute("fill")]).toEqual(["50", String(0.95 * 16), "middle", "#c00"]);
    expect(t.getAttribute("font-family")).toContain("monospace");
    expect([...t.children].map((s) => s.textContent)).toEqual(["a", " ", "b"]);
  });

  it("uses dashes from the stroke width and falls back on damaged values", () => {
    const root = drawExcalidraw(scene([{ ...rect, strokeStyle: "dashed", strokeWidth: 2, strokeColor: "expression(alert(1))", roundness: { type: 3 } }]));
    const shape = root.querySelector("g > rect")!;
    expect(shape.getAttribute("stroke-dasharray")).toBe("8 6");
    expect(shape.getAttribute("stroke")).toBe("#1e1e1e");
    expect(shape.getAttribute("rx")).toBe("6");
  });

  it.each([
    // [file, message]
    [scene([]), "This drawing is empty."],
    [JSON.stringify({ type: "excalidraw" }), "This drawing is empty."],
    [scene([{ ...rect, x: "left" }]), "This drawing is empty."],
  ])("fails on %s", (json, message) => {
    expect(() => drawExcalidraw(json)).toThrow(message);
  });

  it("passes the JSON parser's message on", () => {
    expect(() => drawExcalidraw("{ not json")).toThrow(SyntaxError);
  });

  it.each([
    [1, "cursive"],
    [6, "sans-serif"],
    [8, "monospace"],
    [42, "cursive"],
    [undefined, "cursive"],
  ])("font family %s is %s", (family, want) => {
    expect(fontFamily(family)).toContain(want);
  });
});
