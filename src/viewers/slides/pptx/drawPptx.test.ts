import { readFileSync } from "node:fs";

import { describe, expect, it } from "vitest";

import { deflatedRun, zipOf } from "../../../formats/testing/zipWriter";
import { drawDeck, drawItem, drawSlide } from "./drawPptx";
import type { Fill, ParsedElement } from "./parsedTypes";
import { readPptx } from "./readPptx";

const box = { left: 10, top: 20, width: 100, height: 50 };
const PIXEL = "data:image/png;base64,iVBORw0KGgo=";

const item = (fields: Partial<ParsedElement> & { type: string }): HTMLElement => drawItem({ ...box, ...fields });

describe("drawItem", () => {
  it("stretches a shape's path over its box with a stroke that does not scale", () => {
    const el = item({
      type: "shape",
      path: "M 0 0 L 10 0 L 10 20 Z",
      pathViewBox: { x: 0, y: 0, width: 10, height: 0 },
      fill: { type: "gradient", value: { colors: [{ color: "#123456", pos: "0%" }], path: "line", rot: 0 } },
      borderWidth: 2,
      borderColor: "#ff0000",
      borderStrokeDasharray: "4 2",
      rotate: 30,
      isFlipH: true,
    });
    expect(el.className).toBe("slide-shape slide-item");
    expect([el.style.left, el.style.top, el.style.width, el.style.height]).toEqual(["10pt", "20pt", "100pt", "50pt"]);
    expect(el.style.transform).toBe("rotate(30deg) scaleX(-1)");
    const svg = el.querySelector("svg.slide-outline")!;
    expect(svg.getAttribute("viewBox")).toBe("0 0 10 1");
    expect(svg.getAttribute("preserveAspectRatio")).toBe("none");
    const path = svg.querySelector("path")!;
    expect(path.getAttribute("fill")).toBe("#123456");
    expect(path.getAttribute("stroke")).toBe("#ff0000");
    expect(path.getAttribute("stroke-width")).toBe("2");
    expect(path.getAttribute("vector-effect")).toBe("non-scaling-stroke");
    expect(path.getAttribute("stroke-dasharray")).toBe("4 2");
  });

  it.each([
    // [fill, strokeOnly, SVG fill]
    [{ type: "color", value: "#abcdef" }, false, "#abcdef"],
    [{ type: "pattern", value: { foregroundColor: "#111111", backgroundColor: "#eeeeee" } }, false, "#111111"],
    [{ type: "color", value: "#abcdef" }, true, "none"],
    [{ type: "image", value: { base64: PIXEL } }, false, "none"],
    [undefined, false, "none"],
  ] as const)("paints the outline with %j (stroke only %s) as %s", (fill, strokeOnly, paint) => {
    const el = item({ type: "shape", path: "M0 0", pathViewBox: { x: 0, y: 0, width: 1, height: 1 }, fill, strokeOnly });
    expect(el.querySelector("path")!.getAttribute("fill")).toBe(paint);
  });

  it("draws a text box's fill and border but no text element when it holds only white space", () => {
    const el = item({
      type: "text",
      content: "<p>&nbsp; </p>",
      fill: { type: "color", value: "#00ff00" },
      borderWidth: 1.5,
      borderColor: "#0000ff",
      borderType: "dashed",
      shadow: { h: 2, v: 3, blur: 4, color: "#333333" },
    });
    expect(el.querySelector(".slide-text")).toBeNull();
    expect(el.style.backgroundColor).toBe("rgb(0, 255, 0)");
    expect(el.style.border).toBe("1.5pt dashed rgb(0, 0, 255)");
    expect(el.style.filter).toBe("drop-shadow(2pt 3pt 4pt #333333)");
  });

  it("lays out text with its inset, alignment, direction and wrapping", () => {
    const el = item({
      type: "text",
      content: '<p>Tide<script>alert(1)</script> <a href="https://example.org/">table</a></p>',
      vAlign: "down",
      textInset: { l: 1, t: 2, r: 3, b: 4 },
      isVertical: true,
      wrap: false,
    });
    const text = el.querySelector<HTMLElement>(".slide-text")!;
    expect(text.style.justifyContent).toBe("flex-end");
    expect(text.style.padding).toBe("2pt 3pt 4pt 1pt");
    expect(text.style.writingMode).toBe("vertical-rl");
    expect(text.style.whiteSpace).toBe("pre");
    expect(text.querySelector("script")).toBeNull();
    expect(text.querySelector("a")!.getAttribute("href")).toBe("https://example.org/");
    expect(item({ type: "text", content: "<p>x</p>" }).querySelector<HTMLElement>(".slide-text")!.style.padding).toBe(
      "3.6pt 7.2pt",
    );
  });

  it("adjusts the parser's markup: spacing, fonts, bullets and no-break spaces", () => {
    const el = item({
      type: "text",
      content:
        '<p style="margin-top: 150em; margin-bottom: 50em; text-indent: -18pt"><span style="font-size: 20pt; font-family: Gill Sans">a\u00a0b</span></p>' +
        '<p style="font-family: Georgia, serif">c</p><ul><li><p style="text-indent: -18pt">d</p></li></ul>',
    });
    const [bullet, plain] = Array.from(el.querySelectorAll<HTMLElement>(".slide-text > p"));
    expect(bullet!.style.marginTop).toBe("1.5em");
    expect(bullet!.style.marginBottom).toBe("0.5em");
    expect(bullet!.className).toBe("slide-bullet");
    expect(bullet!.style.getPropertyValue("--slide-hang")).toBe("18pt");
    expect(bullet!.style.fontSize).toBe("20pt");
    expect(bullet!.textContent).toBe("a b");
    expect(bullet!.querySelector("span")!.style.fontFamily).toBe('"Gill Sans", Carlito, "Helvetica Neue", Arial, sans-serif');
    expect(plain!.style.fontFamily).toBe("Georgia, serif");
    expect(el.querySelector("li p")!.className).toBe("");
  });

  it("crops a picture 10% on every side to 125%, shifted 12.5% up and left", () => {
    const el = item({ type: "image", base64: PIXEL, rect: { t: 10, b: 10, l: 10, r: 10 }, geom: "ellipse", borderWidth: 1, borderColor: "#000000" });
    expect(el.className).toBe("slide-crop slide-item");
    expect(el.style.borderRadius).toBe("50%");
    expect(el.style.outline).toBe("1pt solid #000000");
    const img = el.querySelector<HTMLImageElement>("img.slide-picture")!;
    expect(img.getAttribute("src")).toBe(PIXEL);
    expect(img.alt).toBe("");
    expect([img.style.width, img.style.height, img.style.left, img.style.top]).toEqual(["125%", "125%", "-12.5%", "-12.5%"]);
    expect(item({ type: "image" }).querySelector("img")).toBeNull();
  });

  it("draws a table with spans, merged cells skipped and the grey grid when no cell has borders", () => {
    const el = item({
      type: "table",
      colWidths: [40, 60],
      rowHeights: [20],
      data: [
        [{ text: "<p>wide</p>", colSpan: 2, fillColor: "#ff0000", fontBold: true, vAlign: "mid" }, { text: "", hMerge: 1 }],
        [{ text: "a", vAlign: "down" }, { text: "b" }],
      ],
    });
    expect(Array.from(el.querySelectorAll("col")).map((c) => c.style.width)).toEqual(["40pt", "60pt"]);
    const rows = el.querySelectorAll("tr");
    expect(rows[0]!.style.height).toBe("20pt");
    expect(rows[1]!.style.height).toBe("");
    const cells = Array.from(el.querySelectorAll("td"));
    expect(cells.map((c) => [c.textContent, c.colSpan, c.className, c.style.verticalAlign])).toEqual([
      ["wide", 2, "slide-cell-lined", "middle"],
      ["a", 1, "slide-cell-lined", "bottom"],
      ["b", 1, "slide-cell-lined", "top"],
    ]);
    expect(cells[0]!.style.fontWeight).toBe("bold");
    const bordered = item({
      type: "table",
      data: [[{ text: "x", borders: { top: { borderWidth: 2, borderType: "solid", borderColor: "#0000ff" } } }, { text: "y" }]],
    });
    const [x, y] = Array.from(bordered.querySelectorAll("td"));
    expect(x!.style.borderTop).toBe("2pt solid rgb(0, 0, 255)");
    expect(x!.className).toBe("");
    expect(y!.className).toBe("");
  });

  it.each([
    // [chart, shapes drawn]
    [{ chartType: "pieChart", data: [{ values: [{ y: 1 }, { y: 1 }, { y: 2 }] }] }, { path: 3 }],
    [{ chartType: "pieChart", data: [{ values: [{ y: 4 }] }] }, { path: 1 }],
    [{ chartType: "doughnutChart", data: [{ values: [{ y: 1 }, { y: 3 }] }] }, { path: 2, circle: 1 }],
    [{ chartType: "barChart", data: [{ values: [{ y: 1 }, { y: 2 }] }, { values: [{ y: 3 }] }] }, { line: 1, rect: 3 }],
    [{ chartType: "areaChart", data: [{ values: [{ y: 1 }, { y: 2 }] }] }, { line: 1, polygon: 1 }],
    [{ chartType: "lineChart", data: [{ values: [{ y: 1 }] }, { values: [{ y: 2 }] }] }, { line: 1, polyline: 2 }],
  ])("draws %j", (chart, shapes) => {
    const el = item({ type: "chart", ...chart });
    expect(el.className).toBe("slide-chart slide-item");
    const svg = el.querySelector("svg")!;
    expect(svg.getAttribute("viewBox")).toBe("0 0 400 300");
    for (const [tag, count] of Object.entries(shapes)) expect(svg.querySelectorAll(tag)).toHaveLength(count);
  });

  it("colours series from the chart, else from the defaults", () => {
    const own = item({ type: "chart", chartType: "barChart", colors: ["#010101"], data: [{ values: [{ y: 1 }] }, { values: [{ y: 1 }] }] });
    expect(Array.from(own.querySelectorAll("rect")).map((r) => r.getAttribute("fill"))).toEqual(["#010101", "#010101"]);
    const pie = item({ type: "chart", chartType: "pieChart", data: [{ values: [1, 2, 3, 4, 5, 6, 7].map((y) => ({ y })) }] });
    const fills = Array.from(pie.querySelectorAll("path")).map((p) => p.getAttribute("fill"));
    expect(fills[0]).toBe("#4472C4");
    expect(fills[6]).toBe("#4472C4");
  });

  it.each([
    // [element, placeholder text]
    [{ type: "chart", chartType: "scatterChart", data: [[1, 2]] }, "Chart"],
    [{ type: "chart", chartType: "barChart", data: [] }, "Chart"],
    [{ type: "video" }, "Video"],
    [{ type: "audio" }, "Sound"],
    [{ type: "math", text: "x²" }, "x²"],
    [{ type: "math" }, "Equation"],
  ])("shows %j as the placeholder %s", (fields, text) => {
    const el = item(fields);
    expect(el.className).toBe("slide-stand slide-item");
    expect(el.textContent).toBe(text);
  });

  it("draws groups in drawing order and turns them; diagrams are not turned", () => {
    const children = [
      { ...box, type: "text", content: "<p>second</p>", order: 2 },
      { ...box, type: "text", content: "<p>first</p>" },
    ];
    const group = item({ type: "group", rotate: 90, isFlipV: true, elements: children });
    expect(group.className).toBe("slide-group slide-item");
    expect(group.style.transform).toBe("rotate(90deg) scaleY(-1)");
    expect(Array.from(group.children).map((c) => c.textContent)).toEqual(["first", "second"]);
    const diagram = item({ type: "diagram", rotate: 90, elements: children });
    expect(diagram.style.transform).toBe("");
    expect(item({ type: "math", picBase64: PIXEL }).getAttribute("src")).toBe(PIXEL);
    expect(item({ type: "ink" }).className).toBe("slide-item");
  });
});

describe("drawSlide", () => {
  it("draws layout items under the slide's own, titles it and keeps its notes", () => {
    const slide = drawSlide(
      {
        fill: { type: "color", value: "#fafafa" },
        layoutElements: [{ ...box, type: "shape", name: "Logo", content: "" }],
        elements: [
          { ...box, type: "text", name: "Subtitle 2", content: "<p>Sub</p>", order: 3 },
          { ...box, type: "text", name: "Body", content: "<p>Body</p>", order: 1 },
          { ...box, type: "image", name: "Title picture", order: 0 },
        ],
        note: "<p>Say&nbsp;hello</p>",
      },
      720,
      405,
    );
    expect(slide.el.style.width).toBe("720pt");
    expect(slide.el.style.backgroundColor).toBe("rgb(250, 250, 250)");
    expect(Array.from(slide.el.children).map((c) => c.textContent)).toEqual(["", "", "Body", "Sub"]);
    expect(slide.title).toBe("Sub");
    expect(slide.notes!.className).toBe("slide-notes");
    expect(slide.notes!.textContent).toBe("Say hello");
    expect(drawSlide({ note: "<p> </p>" }, 10, 10).notes).toBeNull();
  });

  it.each<[Fill, string]>([
    // [fill, background image]
    [{ type: "gradient", value: { colors: [{ color: "red", pos: "0%" }, { color: "blue", pos: "100%" }], path: "line", rot: 45 } }, "linear-gradient(135deg, red 0%, blue 100%)"],
    [{ type: "gradient", value: { colors: [{ color: "red", pos: "0%" }, { color: "blue", pos: "80%" }], path: "circle" } }, "radial-gradient(red 0%, blue 80%)"],
    [{ type: "gradient", value: { colors: [] } }, ""],
    [{ type: "image", value: { base64: PIXEL } }, `url(${PIXEL})`],
  ])("paints a slide background of %j", (fill, image) => {
    expect(drawSlide({ fill }, 10, 10).el.style.backgroundImage.replace(/"/g, "")).toBe(image);
  });

  it("builds every slide of a deck and reports its progress", async () => {
    const seen: string[] = [];
    const deck = await drawDeck({ size: { width: 960, height: 540 }, slides: [{}, {}, {}] }, (done, total) =>
      seen.push(`${done}/${total}`),
    );
    expect([deck.width, deck.height, deck.slides.length]).toEqual([960, 540, 3]);
    expect(seen).toEqual(["1/3", "2/3", "3/3"]);
    expect(drawDeck({ size: { width: 1, height: 1 }, slides: [] })).resolves.toMatchObject({ slides: [] });
  });
});

describe("readPptx", () => {
  it("reads a deck made by pandoc: size, titles, a table, a picture and notes", async () => {
    const bytes = new Uint8Array(readFileSync("e2e/fixtures/slides/harbour.pptx"));
    const deck = await readPptx(bytes);
    expect([deck.width, deck.height]).toEqual([720, 405]);
    expect(deck.slides.map((s) => s.title)).toEqual(["Harbour Survey", "Tides and Currents", "Boats in the Harbour", "The Lighthouse"]);
    expect(deck.slides.map((s) => s.notes?.textContent ?? null)).toEqual([
      null,
      "Mention the storm surge from last winter.",
      "The trawler count is from the October census.",
      null,
    ]);
    expect(deck.slides[2]!.el.querySelector(".slide-table")!.textContent).toContain("Trawler");
    expect(deck.slides[3]!.el.querySelector<HTMLImageElement>("img.slide-picture")!.src).toMatch(/^data:image\/png;base64,/);
  });

  it("fails with the zip reader's sentence for a file that is not a package", async () => {
    await expect(readPptx(new TextEncoder().encode("not a deck at all"))).rejects.toThrow("The file is not a zip archive.");
  });

  it("fails with the zip reader's sentence for a part that unpacks past its listed size, before the parser unpacks it", async () => {
    const deck = zipOf([{ name: "ppt/presentation.xml", method: 8, data: deflatedRun(300 * 1024 * 1024), size: 10 }]);
    await expect(readPptx(deck)).rejects.toThrow("This entry is damaged: it unpacks to more than its listed size.");
  });
});
