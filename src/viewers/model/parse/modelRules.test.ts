import { describe, expect, it } from "vitest";

import { hasScheme, resolveHref } from "../../services/paths";
import { sideFileUrl, triangleCount } from "./modelRules";

const helpers = { hasScheme, resolveHref, assetUrl: (path: string) => `asset://localhost/${encodeURIComponent(path)}` };

describe("sideFileUrl", () => {
  it.each([
    // [reference in the glTF file, address read]
    ["data:application/octet-stream;base64,AAAA", "data:application/octet-stream;base64,AAAA"],
    ["blob:app://localhost/1234", "blob:app://localhost/1234"],
    ["https://example.org/wood.png", "about:blank"],
    ["http://127.0.0.1:9/x.bin", "about:blank"],
    ["//example.org/x.bin", "about:blank"],
    ["file:///etc/passwd", "about:blank"],
    ["buffer.bin", "asset://localhost/%2Fmodels%2Fcar%2Fbuffer.bin"],
    ["textures/wood%20grain.png", "asset://localhost/%2Fmodels%2Fcar%2Ftextures%2Fwood%20grain.png"],
    ["../shared/100%.png", "asset://localhost/%2Fmodels%2Fshared%2F100%25.png"],
  ])("%s is read from %s", (url, want) => {
    expect(sideFileUrl(url, "/models/car", helpers)).toBe(want);
  });
});

describe("triangleCount", () => {
  it.each([
    // [geometries, triangles]
    [[{ index: null, attributes: { position: { count: 36 } } }], 12],
    [[{ index: { count: 6 }, attributes: { position: { count: 4 } } }], 2],
    [[{ index: null, attributes: { position: { count: 4 } } }, { index: { count: 3 }, attributes: {} }], 2],
    [[], 0],
  ])("%j has %i", (geometries, want) => {
    expect(triangleCount(geometries)).toBe(want);
  });
});
