import { strToU8, unzipSync, zipSync } from "fflate";
import { describe, expect, it } from "vitest";

import { deflatedRun, zipOf } from "./testing/zipWriter";
import { listZip } from "./zip";
import { isOfficeMedia, storedCopy } from "./zipCopy";

describe("storedCopy", () => {
  it("stores every entry as the reader unpacked it, media left empty", () => {
    const original = zipSync({
      "xl/workbook.xml": strToU8("<workbook/>".repeat(100)),
      "xl/media/image1.png": new Uint8Array(5000).fill(7),
      "docProps/": new Uint8Array(0),
    });
    const copy = storedCopy(original, { leaveOut: isOfficeMedia });
    expect(listZip(copy).map((e) => [e.name, e.method, e.size])).toEqual([
      ["xl/workbook.xml", 0, 1100],
      ["xl/media/image1.png", 0, 0],
    ]);
    expect(new TextDecoder().decode(unzipSync(copy)["xl/workbook.xml"])).toBe("<workbook/>".repeat(100));
  });

  // [what, entries, message]
  it.each([
    [
      "an entry that unpacks past its listed size",
      [{ name: "xl/worksheets/sheet1.xml", method: 8, data: deflatedRun(300 * 1024 * 1024), size: 10 }],
      "This entry is damaged: it unpacks to more than its listed size.",
    ],
    [
      "entries that together pass the limit",
      [
        { name: "a.xml", method: 8, data: deflatedRun(600), size: 600 },
        { name: "b.xml", method: 8, data: deflatedRun(600), size: 600 },
      ],
      "This entry is too large to open.",
    ],
  ])("fails for %s", (_, entries, message) => {
    expect(() => storedCopy(zipOf(entries), { maxBytes: 1000 })).toThrow(message);
  });
});
