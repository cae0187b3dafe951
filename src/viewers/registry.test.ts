import { describe, expect, it, vi } from "vitest";

import { buildExtensionMap, makeViewerLookup, presentViewerIds, viewerFor } from "./registry";
import { CODE_EXTENSIONS, VIEWER_IDS, VIEWER_TABLE } from "./viewerTable";

describe("viewer table", () => {
  it("lists the 23 kinds once each, in alphabetical order", () => {
    expect(VIEWER_TABLE.map((v) => v.id)).toEqual([...VIEWER_IDS]);
    expect(VIEWER_IDS).toHaveLength(23);
    expect([...VIEWER_IDS].sort()).toEqual([...VIEWER_IDS]);
  });

  it("claims 208 lower-case extensions, none twice", () => {
    const warn = vi.fn();
    const map = buildExtensionMap(VIEWER_TABLE, warn);
    expect(warn).not.toHaveBeenCalled();
    expect(map.size).toBe(208);
    for (const ext of map.keys()) expect(ext).toMatch(/^[a-z0-9]+$/);
    expect(CODE_EXTENSIONS).toHaveLength(99);
  });
});

describe("buildExtensionMap", () => {
  it("keeps the first claim and warns about a later one", () => {
    const warn = vi.fn();
    const map = buildExtensionMap(
      [
        { id: "first", extensions: ["a", "b"] },
        { id: "later", extensions: ["b", "c"] },
      ],
      warn,
    );
    expect(map.get("b")?.id).toBe("first");
    expect(map.get("c")?.id).toBe("later");
    expect(warn).toHaveBeenCalledExactlyOnceWith(
      ".b is claimed by both first and later. Using first.",
    );
  });
});

describe("viewer lookup", () => {
  const lookup = makeViewerLookup(VIEWER_TABLE);
  // [ext, isText, viewer id or undefined]
  const cases: [string, boolean, string | undefined][] = [
    ["log", true, "text"],
    ["md", true, "markdown"],
    ["pdf", false, "pdf"],
    ["cr2", false, "image"],
    ["h", true, "code"],
    ["csproj", true, "text"],
    ["exe", false, undefined],
    ["", true, "text"],
    ["", false, undefined],
    ["PDF", false, undefined], // records carry lower-case extensions
  ];
  it.each(cases)(".%s (text %s) -> %s", (ext, isText, id) => {
    expect(lookup({ ext, isText })?.id).toBe(id);
  });

  it("without the text viewer an unclaimed text file finds nothing", () => {
    const partial = makeViewerLookup(VIEWER_TABLE.filter((v) => v.id !== "text"));
    expect(partial({ ext: "csproj", isText: true })).toBeUndefined();
  });
});

describe("registered viewers", () => {
  it("takes only folders named after a viewer id", () => {
    const ids = presentViewerIds([
      "./pdf/index.ts",
      "./text/index.tsx",
      "./services/index.ts",
      "./unknown/index.ts",
    ]);
    expect([...ids].sort()).toEqual(["pdf", "text"]);
  });

  it("never claims a binary file of an unknown kind", () => {
    expect(viewerFor({ ext: "exe", isText: false })).toBeUndefined();
    expect(viewerFor(null)).toBeUndefined();
  });
});
