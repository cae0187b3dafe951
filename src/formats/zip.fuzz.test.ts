// @vitest-environment node
import { strToU8, zipSync } from "fflate";
import { describe, expect } from "vitest";

import { bytesFrom, fixture, fuzzReader, zipMessages } from "../test/fuzz";
import { listZip, openZip, readZipEntry } from "./zip";

const MAX = 4096;

/** A stored entry whose central record says 1 byte while 8 KiB are stored. */
function storedUndersized(): Uint8Array {
  const bytes = zipSync({ "big.txt": [new Uint8Array(2 * MAX).fill(0x61), { level: 0 }] });
  const dv = new DataView(bytes.buffer);
  for (let at = bytes.length - 22; at >= 0; at--) {
    if (dv.getUint32(at, true) === 0x02014b50) {
      dv.setUint32(at + 24, 1, true);
      break;
    }
  }
  return bytes;
}

const seeds = [
  zipSync({
    "a.txt": [strToU8("hello"), { level: 0 }],
    "dir/": [new Uint8Array(0), { level: 0 }],
    "dir/b.txt": [strToU8("b".repeat(10_000)), { level: 9 }],
  }),
  // inflates past the cap
  zipSync({ "zeros.bin": [new Uint8Array(64 * MAX), { level: 9 }] }),
  zipSync({ "one.txt": strToU8("only one entry") }, { comment: "c" }),
  fixture("e2e/fixtures/books/sample.zip"),
  fixture("e2e/fixtures/books/locked.zip"),
  storedUndersized(),
];

describe("zip reader", () => {
  fuzzReader({
    name: "zip",
    input: bytesFrom(seeds),
    runs: 600,
    regressions: [["a stored entry larger than its recorded size", storedUndersized()]],
    messages: [
      ...zipMessages,
      /^The archive has no entry named /,
    ],
    read: (bytes: Uint8Array) => {
      const entries = listZip(bytes);
      const sizes: [listed: number, read: number][] = [];
      for (const entry of entries.slice(0, 8)) {
        try {
          sizes.push([entry.size, readZipEntry(bytes, entry, { maxBytes: MAX }).length]);
        } catch (error) {
          // each entry on its own: one damaged entry must not hide a fault in the next
          if (!(error instanceof Error) || error.name !== "ZipError") throw error;
        }
      }
      const zip = openZip(bytes);
      if (entries[0]) zip.text(entries[0].name, { maxBytes: MAX });
      return { entries, sizes };
    },
    check: ({ entries, sizes }: { entries: unknown[]; sizes: [number, number][] }, bytes: Uint8Array) => {
      // a central record takes at least 46 bytes
      expect(entries.length).toBeLessThanOrEqual(bytes.length / 46);
      // never past the cap, nor past the size the directory lists
      for (const [listed, read] of sizes) expect(read).toBeLessThanOrEqual(Math.min(MAX, listed));
    },
  });
});
