import { describe, expect } from "vitest";

import { fixture, fuzzReader, text, textFrom } from "../../../test/fuzz";
import { drawExcalidraw } from "./excalidraw";

const seeds = [
  text(fixture("e2e/fixtures/diagrams/sketch.excalidraw")),
  JSON.stringify({
    elements: [
      { type: "arrow", x: 1, y: 2, points: [[0, 0], [10, 5], [1e308, -1e308]], endArrowhead: null, startArrowhead: "arrow" },
      { type: "text", x: 0, y: 0, text: "a\nb", fontSize: -1, textAlign: "center", angle: 1.5 },
      { type: "image", x: 0, y: 0, width: 5, height: 5, fileId: "f" },
    ],
    appState: { viewBackgroundColor: "rgb(1,2,3)" },
    files: { f: { dataURL: "data:image/png;base64,AAAA" } },
  }),
];

describe("Excalidraw drawer", () => {
  fuzzReader({
    name: "excalidraw",
    input: textFrom(seeds, 64 * 1024),
    runs: 400,
    messages: ["This drawing is empty."],
    // a text that is not JSON fails with the parser's own message, as the viewer shows it
    passes: ["SyntaxError"],
    read: (json: string) => drawExcalidraw(json),
    check: (svg: SVGSVGElement) => {
      expect(Number(svg.getAttribute("width"))).toBeGreaterThanOrEqual(1);
    },
  });
});
