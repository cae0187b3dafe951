import { describe, expect, it, vi } from "vitest";

import { BundledDataFactory, engineFiles, fetchEngineFile } from "./engineData";

const STANDARD_FONTS = [
  "FoxitDingbats.pfb",
  "FoxitFixed.pfb",
  "FoxitFixedBold.pfb",
  "FoxitFixedBoldItalic.pfb",
  "FoxitFixedItalic.pfb",
  "FoxitSerif.pfb",
  "FoxitSerifBold.pfb",
  "FoxitSerifBoldItalic.pfb",
  "FoxitSerifItalic.pfb",
  "FoxitSymbol.pfb",
  "LiberationSans-Bold.ttf",
  "LiberationSans-BoldItalic.ttf",
  "LiberationSans-Italic.ttf",
  "LiberationSans-Regular.ttf",
];

describe("engine file table", () => {
  const names = [...engineFiles.keys()];

  it("holds every character map, standard font and decoder, and nothing else", () => {
    const maps = names.filter((n) => n.endsWith(".bcmap")).sort();
    expect(maps).toHaveLength(168);
    expect(maps[0]).toBe("78-EUC-H.bcmap");
    expect(maps.at(-1)).toBe("WP-Symbol.bcmap");
    expect(names.filter((n) => /\.(pfb|ttf)$/.test(n)).sort()).toEqual(STANDARD_FONTS);
    expect(names.filter((n) => n.endsWith(".wasm")).sort()).toEqual(["jbig2.wasm", "openjpeg.wasm"]);
    expect(names).toHaveLength(168 + 14 + 2);
  });
});

describe("fetchEngineFile", () => {
  const table = new Map([["Adobe-Japan1-UCS2.bcmap", "/assets/Adobe-Japan1-UCS2-abcdefgh.bcmap"]]);

  it("answers the file's bytes from its bundled address", async () => {
    const fetchImpl = vi.fn(async () => new Response(new Uint8Array([1, 2, 3])));
    const bytes = await fetchEngineFile("Adobe-Japan1-UCS2.bcmap", table, fetchImpl);
    expect([...bytes]).toEqual([1, 2, 3]);
    expect(fetchImpl).toHaveBeenCalledWith("/assets/Adobe-Japan1-UCS2-abcdefgh.bcmap");
  });

  // [name, answer status, message]
  it.each([
    ["Missing.bcmap", 200, "No bundled file Missing.bcmap"],
    ["Adobe-Japan1-UCS2.bcmap", 404, "Could not load Adobe-Japan1-UCS2.bcmap"],
  ])("%s (%d) fails", async (name, status, message) => {
    const fetchImpl = vi.fn(async () => new Response("", { status }));
    await expect(fetchEngineFile(name, table, fetchImpl)).rejects.toThrow(message);
  });

  it("ignores the location the engine was given", async () => {
    const factory = new BundledDataFactory({ cMapUrl: "bundled/" });
    await expect(factory.fetch({ kind: "cMapUrl", filename: "nope.bcmap" })).rejects.toThrow("No bundled file nope.bcmap");
  });
});
