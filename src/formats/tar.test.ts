import { describe, expect, it } from "vitest";

import { makeTar, paxRecord } from "../viewers/archive/testing/tarWriter";
import { TarError, isTar, isTarFile, tarData, walkTar, walkTarRanges } from "./tar";

const long = `${"deep/".repeat(30)}page.png`;
const decode = (b: Uint8Array) => new TextDecoder().decode(b);

describe("walkTar", () => {
  it("lists files, folders and their data in archive order", () => {
    const bytes = makeTar([
      { name: "./docs/", type: "5", mtime: 1_700_000_000 },
      { name: "./docs/a.txt", data: "alpha", mtime: 1_700_000_001 },
      { name: "link", type: "2" },
      { name: "b.bin", data: new Uint8Array(1000).fill(7), type: "\0" },
    ]);
    const entries = walkTar(bytes);
    expect(entries.map((e) => [e.path, e.type, e.size, e.mtime])).toEqual([
      ["docs", "5", 0, 1_700_000_000],
      ["docs/a.txt", "0", 5, 1_700_000_001],
      ["link", "2", 0, 0],
      ["b.bin", "0", 1000, 0],
    ]);
    expect(decode(tarData(bytes, entries[1]!))).toBe("alpha");
    expect(tarData(bytes, entries[3]!).buffer).toBe(bytes.buffer);
    expect(entries.filter(isTarFile).length).toBe(2);
  });

  // [how the long path is carried]
  it.each([
    ["GNU long name", [{ name: "././@LongLink", type: "L", data: `${long}\0` }, { name: "short", data: "x" }]],
    ["pax path", [{ name: "PaxHeaders/x", type: "x", data: paxRecord("mtime", "1") + paxRecord("path", long) }, { name: "short", data: "x" }]],
    ["ustar prefix", [{ name: "page.png", prefix: "deep/".repeat(30).slice(0, -1), data: "x" }]],
  ])("reads paths longer than 100 characters from a %s", (_, items) => {
    expect(walkTar(makeTar(items)).map((e) => e.path)).toEqual([long]);
  });

  it("ignores a pax global header and forgets a long name after its entry", () => {
    const bytes = makeTar([
      { name: "g", type: "g", data: paxRecord("comment", "hi") },
      { name: "@LongLink", type: "L", data: long },
      { name: "first", data: "1" },
      { name: "second", data: "2" },
    ]);
    expect(walkTar(bytes).map((e) => e.path)).toEqual([long, "second"]);
  });

  it("reports a truncated archive instead of listing a short file", () => {
    const whole = makeTar([{ name: "big.bin", data: new Uint8Array(4096) }]);
    const cut = whole.subarray(0, 512 + 1000);
    expect(() => walkTar(cut)).toThrow(TarError);
    expect(() => walkTar(cut)).toThrow(/damaged.*big\.bin/);
  });

  it("stops at the end block and at a partial header", () => {
    const bytes = makeTar([{ name: "a", data: "a" }]);
    expect(walkTar(bytes).length).toBe(1);
    expect(walkTar(bytes.subarray(0, 300))).toEqual([]);
  });

  it("tells tar from other data by the ustar mark", () => {
    expect(isTar(makeTar([{ name: "a", data: "a" }]))).toBe(true);
    expect(isTar(makeTar([{ name: "a", data: "a", old: true }]))).toBe(false);
    expect(isTar(new Uint8Array(100))).toBe(false);
  });
});

describe("walkTarRanges", () => {
  it("lists what walkTar lists while reading little more than the headers", async () => {
    const long = `${"deep/".repeat(30)}page.png`;
    const bytes = makeTar([
      { name: "@LongLink", type: "L", data: long },
      { name: "short", data: "x" },
      { name: "big.bin", data: new Uint8Array(200_000) },
      { name: "dir/", type: "5" },
      { name: "last.txt", data: "end" },
    ]);
    let read = 0;
    const entries = await walkTarRanges(
      async (offset, length) => {
        read += length;
        return bytes.slice(offset, offset + length);
      },
      bytes.length,
      2048,
    );
    expect(entries).toEqual(walkTar(bytes));
    expect(read).toBeLessThan(20_000);
  });

  it("reports a truncated archive", async () => {
    const bytes = makeTar([{ name: "big.bin", data: new Uint8Array(4096) }]).subarray(0, 1500);
    await expect(walkTarRanges(async (o, l) => bytes.slice(o, o + l), bytes.length)).rejects.toThrow(/damaged/);
  });
});
