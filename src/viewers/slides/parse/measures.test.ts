import { describe, expect, it } from "vitest";

import { cropPlacement, lengthPt, transformDegrees } from "./measures";

describe("lengthPt", () => {
  it.each([
    // [value, points]
    ["28cm", 793.702],
    ["11in", 792],
    ["25.4mm", 72],
    ["2pc", 24],
    ["10px", 7.5],
    ["12pt", 12],
    ["-1.5cm", -42.51975],
    ["3em", 3],
    ["7", 7],
    ["", 0],
    [null, 0],
    ["wide", 0],
  ])("%j is %f points", (value, points) => {
    expect(lengthPt(value)).toBeCloseTo(points, 3);
  });
});

describe("transformDegrees", () => {
  it.each([
    // [draw:transform, degrees]
    ["rotate (1.5708) translate (2cm 3cm)", -90],
    ["rotate(-3.14159265)", 180],
    ["translate (2cm 3cm)", 0],
    ["rotate (0) translate (1cm 1cm)", 0],
    [null, 0],
  ])("%j turns by %f degrees", (transform, degrees) => {
    expect(transformDegrees(transform)).toBeCloseTo(degrees, 2);
  });
});

describe("cropPlacement", () => {
  it("shows a picture cropped 10% on every side 125% large, shifted 12.5% up and left", () => {
    expect(cropPlacement({ t: 10, b: 10, l: 10, r: 10 })).toEqual({ width: 125, height: 125, left: -12.5, top: -12.5 });
  });

  it.each([[undefined], [{}], [{ t: 0, b: 0 }], [{ l: 60, r: 40 }], [{ t: 100 }]])("lets %j fill the box", (rect) => {
    expect(cropPlacement(rect)).toBeNull();
  });
});
