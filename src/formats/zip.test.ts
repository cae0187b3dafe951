import { Inflate, inflateSync, strToU8, zipSync } from "fflate";
import { afterEach, describe, expect, it, vi } from "vitest";

import { deflatedRun, zipOf } from "./testing/zipWriter";
import { ZipError, listZip, openZip, readZipEntry } from "./zip";

const CENTRAL = 0x02014b50;

function centralOffsets(bytes: Uint8Array): number[] {
  const dv = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const out: number[] = [];
  for (let i = 0; i + 4 <= bytes.length; i++) if (dv.getUint32(i, true) === CENTRAL) out.push(i);
  return out;
}

function kindOf(f: () => unknown): string {
  try {
    f();
  } catch (e) {
    return e instanceof ZipError ? e.kind : `other: ${String(e)}`;
  }
  return "none";
}

const sample = () =>
  zipSync({
    "a.txt": [strToU8("hello"), { level: 0 }],
    "dir/": [new Uint8Array(0), { level: 0 }],
    "dir/b.txt": [strToU8("b".repeat(10_000)), { level: 9 }],
    "ünï.txt": strToU8("name"),
  });

describe("listZip and reading", () => {
  it("lists names, sizes and directories in order", () => {
    const entries = listZip(sample());
    expect(entries.map((e) => [e.name, e.size, e.isDirectory, e.method])).toEqual([
      ["a.txt", 5, false, 0],
      ["dir/", 0, true, 0],
      ["dir/b.txt", 10_000, false, 8],
      ["ünï.txt", 4, false, 8],
    ]);
  });

  it("reads stored and deflated entries, by name with or without a leading slash", () => {
    const zip = openZip(sample());
    expect(zip.text("a.txt")).toBe("hello");
    expect(zip.text("/dir/b.txt")).toBe("b".repeat(10_000));
    expect(zip.has("./ünï.txt")).toBe(true);
    expect(zip.find("missing")).toBeUndefined();
  });
});

describe("failures", () => {
  it("marks encrypted entries and refuses to read them with a password message", () => {
    const bytes = sample();
    const dv = new DataView(bytes.buffer);
    for (const at of centralOffsets(bytes)) dv.setUint16(at + 8, dv.getUint16(at + 8, true) | 1, true);
    const entry = listZip(bytes)[0]!;
    expect(entry.encrypted).toBe(true);
    expect(() => readZipEntry(bytes, entry)).toThrow(/password/);
  });

  it("bounds the output even when the directory understates the size", () => {
    const bomb = zipSync({ "big.bin": [new Uint8Array(5_000_000), { level: 9 }] });
    const dv = new DataView(bomb.buffer);
    for (const at of centralOffsets(bomb)) dv.setUint32(at + 24, 10, true);
    const entry = listZip(bomb)[0]!;
    expect(entry.size).toBe(10);
    expect(kindOf(() => readZipEntry(bomb, entry, { maxBytes: 1_000_000 }))).toBe("overrun");
  });

  describe("an entry that unpacks past its listed size", () => {
    afterEach(() => vi.restoreAllMocks());

    it("makes the test's deflate data right", () => {
      for (const n of [1, 2, 3, 4, 259, 260, 261, 1000]) {
        expect(new TextDecoder().decode(inflateSync(deflatedRun(n)))).toBe("A".repeat(n));
      }
    });

    it("stops at the listed size: 300 MB of A listed as 10 bytes is damaged after the first piece", () => {
      const bomb = zipOf([{ name: "bomb.txt", method: 8, data: deflatedRun(300 * 1024 * 1024), size: 10 }]);
      const entry = listZip(bomb)[0]!;
      expect([entry.name, entry.size]).toEqual(["bomb.txt", 10]);
      const pushed = vi.spyOn(Inflate.prototype, "push");
      expect(() => readZipEntry(bomb, entry)).toThrow(
        "This entry is damaged: it unpacks to more than its listed size.",
      );
      // one piece of 1 KiB went in, of about 2 MB
      const taken = pushed.mock.calls.reduce((n, [chunk]) => n + chunk.length, 0);
      expect(taken).toBeLessThanOrEqual(1024);
    });

    // [what, method, data, listed size, answer]
    it.each([
      ["deflated, one byte over", 8, deflatedRun(11), 10, "overrun"],
      ["deflated, exact", 8, deflatedRun(10), 10, "AAAAAAAAAA"],
      ["deflated, shorter", 8, deflatedRun(4), 10, "AAAA"],
      ["stored, one byte over", 0, strToU8("A".repeat(11)), 10, "overrun"],
      ["stored, exact", 0, strToU8("A".repeat(10)), 10, "AAAAAAAAAA"],
    ] as const)("%s", (_, method, data, size, answer) => {
      const bytes = zipOf([{ name: "a.txt", method, data, size }]);
      const read = () => new TextDecoder().decode(readZipEntry(bytes, listZip(bytes)[0]!));
      expect(answer === "overrun" ? kindOf(read) : read()).toBe(answer);
    });
  });

  // [what, bytes, kind]
  const cases: [string, () => Uint8Array, string][] = [
    ["not a zip", () => strToU8("just some text, long enough to be scanned"), "not-zip"],
    ["tiny", () => new Uint8Array(3), "not-zip"],
    ["cut before the directory", () => {
      const z = sample();
      const copy = z.slice();
      const dv = new DataView(copy.buffer);
      // point the directory past the end
      dv.setUint32(copy.length - 6, z.length + 100, true);
      return copy;
    }, "damaged"],
  ];
  it.each(cases)("%s -> %s", (_what, bytes, kind) => expect(kindOf(() => listZip(bytes()))).toBe(kind));

  it("reports a damaged deflate stream as damaged", () => {
    const bytes = sample();
    const entry = listZip(bytes).find((e) => e.name === "dir/b.txt")!;
    const dv = new DataView(bytes.buffer);
    const start = entry.offset + 30 + dv.getUint16(entry.offset + 26, true) + dv.getUint16(entry.offset + 28, true);
    bytes.fill(0xff, start, start + entry.compressedSize);
    expect(kindOf(() => readZipEntry(bytes, entry))).toBe("damaged");
  });

  it("refuses methods it cannot inflate", () => {
    const bytes = sample();
    const entry = { ...listZip(bytes)[2]!, method: 12 };
    expect(kindOf(() => readZipEntry(bytes, entry))).toBe("unsupported");
  });
});
