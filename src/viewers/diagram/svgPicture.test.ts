import { describe, expect, it } from "vitest";

import { diagramScale } from "./DiagramView";
import { svgPicture } from "./svgPicture";

const decode = (url: string) => new TextDecoder().decode(Uint8Array.from(atob(url.split(",")[1]!), (c) => c.charCodeAt(0)));

describe("svgPicture", () => {
  it.each([
    // [svg, width, height]
    ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0,0 120.5 80"/>', 120.5, 80],
    ['<svg xmlns="http://www.w3.org/2000/svg" width="300pt" height="200pt"/>', 300, 200],
    ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10" width="30" height="20"/>', 30, 20],
    ['<svg xmlns="http://www.w3.org/2000/svg"/>', 800, 600],
    ['<svg xmlns="http://www.w3.org/2000/svg" width="100%" style="max-width: 10px"/>', 800, 600],
  ])("%s is %d × %d", async (svg, width, height) => {
    const picture = await svgPicture(svg);
    expect([picture.width, picture.height]).toEqual([width, height]);
    const root = new DOMParser().parseFromString(decode(picture.url), "image/svg+xml").documentElement;
    expect([root.getAttribute("width"), root.getAttribute("height"), root.getAttribute("style")]).toEqual([String(width), String(height), null]);
  });

  it("keeps text other than ASCII and adds a missing namespace", async () => {
    const picture = await svgPicture('<svg viewBox="0 0 5 5"><text>Grüße</text></svg>');
    expect(picture.url.startsWith("data:image/svg+xml;base64,")).toBe(true);
    const text = decode(picture.url);
    expect(text).toContain("Grüße");
    expect(text).toContain('xmlns="http://www.w3.org/2000/svg"');
  });

  it.each(["", "<html/>", "<svg"])("answers that %j came out empty", async (svg) => {
    await expect(svgPicture(svg)).rejects.toThrow("The diagram came out empty.");
  });

  it("encodes a big picture through the web view's reader the same way", async () => {
    const label = "Grüße ".repeat(60000);
    const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 5 5"><text>${label}</text></svg>`;
    expect(decode((await svgPicture(svg)).url)).toContain(label);
  });
});

describe("diagramScale", () => {
  it.each([
    // [picture, area, zoom, scale]
    [{ width: 200, height: 100 }, { width: 1048, height: 848 }, 1, 1],
    [{ width: 200, height: 100 }, { width: 1048, height: 848 }, 2, 2],
    [{ width: 2000, height: 100 }, { width: 1048, height: 848 }, 1, 0.5],
    [{ width: 1e6, height: 1e6 }, { width: 1048, height: 848 }, 1.5, 0.03],
    [{ width: 2000, height: 100 }, { width: 0, height: 0 }, 1, 1],
  ])("%j in %j at zoom %d draws at %d", (picture, area, zoom, scale) => {
    expect(diagramScale(picture, area, zoom)).toBeCloseTo(scale);
  });
});
