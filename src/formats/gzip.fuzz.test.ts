// @vitest-environment node
import fc from "fast-check";
import { gzipSync, strToU8 } from "fflate";
import { describe, expect } from "vitest";

import { bytesFrom, fixture, fuzzReader, mutated } from "../test/fuzz";
import { openArchive } from "../viewers/archive/parse/openArchive";
import { makeTar } from "../viewers/archive/testing/tarWriter";
import { gunzip, gzipName } from "./gzip";

const MAX = 64 * 1024;

const tar = makeTar([
  { name: "docs/", type: "5" },
  { name: "docs/a.txt", data: "alpha", mtime: 1_700_000_001 },
]);
const seeds = [
  gzipSync(strToU8("report line\n".repeat(50)), { filename: "report.txt", mtime: 0 }),
  gzipSync(tar, { mtime: 0 }),
  // inflates past the cap
  gzipSync(new Uint8Array(16 * MAX), { level: 9 }),
  fixture("e2e/fixtures/books/sample.tgz"),
];

/**
 * A gzip header and the start of a deflate block whose codes make every
 * further zero byte a run of 258 zeros: 100 KB that unpack to about 100 MB.
 */
function zeroRuns(): Uint8Array {
  const head = [
    0x1f, 0x8b, 0x08, 0x00, 0x4e, 0x50, 0x24, 0x6b, 0x02, 0x03, 0xed, 0xc0, 0x31,
    0x01, 0x00, 0x00, 0x00, 0xc2, 0x20, 0xfb, 0xa7, 0x36, 0xc4, 0x5e, 0x18,
  ];
  const out = new Uint8Array(100_000);
  out.set(head);
  return out;
}

describe("gzip reader", () => {
  fuzzReader({
    name: "gzip",
    // whole gzip files mutated, and valid gzip around a mutated tar
    input: fc.oneof(bytesFrom(seeds), mutated([tar]).map((inner) => gzipSync(inner, { level: 1 }))),
    runs: 1500,
    regressions: [["stops soon after the cap, not after unpacking the whole file", zeroRuns()]],
    messages: [
      "The compressed data are damaged.",
      /^This file unpacks to more than .+, too large to open\.$/,
      /^This tar archive is damaged: it ends in the middle of .+\.$/s,
      "This is not an archive this app can read.",
    ],
    read: (bytes: Uint8Array) => {
      const name = gzipName(bytes);
      const data = gunzip(bytes, { maxBytes: MAX });
      const listing = openArchive(bytes, "gz", "notes.gz", { maxBytes: MAX });
      return { name, data, listing };
    },
    check: ({ data, listing }: { data: Uint8Array; listing: ReturnType<typeof openArchive> }) => {
      expect(data.length).toBeLessThanOrEqual(MAX);
      for (const entry of listing.entries) expect(entry.size).toBeLessThanOrEqual(MAX);
    },
  });
});
