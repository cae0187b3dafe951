// @vitest-environment node
import { describe, expect } from "vitest";

import { bytesFrom, fixture, fuzzReader } from "../test/fuzz";
import { makeTar, paxRecord } from "../viewers/archive/testing/tarWriter";
import { gunzip } from "./gzip";
import { type TarEntry, walkTar, walkTarRanges } from "./tar";

const long = `${"deep/".repeat(30)}page.png`;
const seeds = [
  makeTar([
    { name: "./docs/", type: "5", mtime: 1_700_000_000 },
    { name: "./docs/a.txt", data: "alpha", mtime: 1_700_000_001 },
    { name: "link", type: "2" },
    { name: "b.bin", data: new Uint8Array(1000).fill(7), type: "\0" },
  ]),
  makeTar([
    { name: "././@LongLink", type: "L", data: `${long}\0` },
    { name: "short", data: "x" },
    { name: "PaxHeaders/x", type: "x", data: paxRecord("mtime", "1") + paxRecord("path", long) },
    { name: "g", type: "g", data: paxRecord("comment", "hi") },
    { name: "page.png", prefix: "deep/deeper", data: "y" },
  ]),
  gunzip(fixture("e2e/fixtures/books/sample.tgz")),
];

describe("tar reader", () => {
  fuzzReader({
    name: "tar",
    input: bytesFrom(seeds),
    runs: 1500,
    messages: [/^This tar archive is damaged: it ends in the middle of .+\.$/s],
    // the whole-file walk and the walk by ranges must agree
    read: async (bytes: Uint8Array) => {
      const whole = walkTar(bytes);
      const ranges = await walkTarRanges(async (offset, length) => bytes.slice(offset, offset + length), bytes.length, 1024);
      expect(ranges).toEqual(whole);
      return whole;
    },
    check: (entries: TarEntry[], bytes: Uint8Array) => {
      expect(entries.length).toBeLessThanOrEqual(bytes.length / 512);
      for (const e of entries) {
        if (e.type === "0" || e.type === "7") expect(e.offset + e.size).toBeLessThanOrEqual(bytes.length);
      }
    },
  });
});
