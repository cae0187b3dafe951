import fc from "fast-check";
import { deflateSync, strToU8 } from "fflate";
import { describe, expect } from "vitest";

import { fixture, fuzzReader, mutated, text, textFrom } from "../../../test/fuzz";
import { UNPACK_FAILED, drawDrawio } from "./drawio";

const file = text(fixture("e2e/fixtures/diagrams/shapes.drawio"));
const model = /<mxGraphModel[^]*<\/mxGraphModel>/.exec(file)![0];

const base64 = (bytes: Uint8Array) => {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
};
/** A compressed page as the editor saves it. */
const packed = (xml: string | Uint8Array) =>
  `<mxfile><diagram id="p">${base64(deflateSync(typeof xml === "string" ? strToU8(encodeURIComponent(xml)) : xml))}</diagram></mxfile>`;

/** Shapes each inside the one before: a container chain `depth` deep. */
function chain(depth: number): string {
  let cells = '<mxCell id="0"/>';
  for (let i = 1; i <= depth; i++) {
    cells += `<mxCell id="c${i}" vertex="1" parent="c${i - 1}"><mxGeometry x="1" y="1" width="10" height="10" as="geometry"/></mxCell>`;
  }
  return `<mxGraphModel><root>${cells}</root></mxGraphModel>`;
}

/** A compressed page whose deflate data make every further zero byte 258 zeros: about 200 MB. */
function packedBomb(): string {
  const data = new Uint8Array(200_000);
  data.set([0xed, 0xc0, 0x31, 0x01, 0x00, 0x00, 0x00, 0xc2, 0x20, 0xfb, 0xa7, 0x36, 0xc4, 0x5e, 0x18]);
  return `<mxfile><diagram>${base64(data)}</diagram></mxfile>`;
}

describe("draw.io drawer", () => {
  fuzzReader({
    name: "drawio",
    input: fc.oneof(
      textFrom([file, packed(model), chain(30)]),
      // a valid compressed page around a mutated model
      mutated([strToU8(encodeURIComponent(model))]).map(packed),
    ),
    runs: 300,
    messages: [UNPACK_FAILED, "This diagram's XML is damaged.", "This diagram has no pages.", "This diagram is empty."],
    regressions: [
      ["shapes nested 20,000 containers deep", chain(20_000)],
      ["a compressed page that unpacks to hundreds of megabytes", packedBomb()],
    ],
    read: (xml: string) => drawDrawio(xml),
    check: (svg: SVGSVGElement) => {
      expect(Number(svg.getAttribute("width"))).toBeGreaterThanOrEqual(1);
    },
  });
});
