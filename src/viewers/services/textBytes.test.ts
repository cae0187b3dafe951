import { describe, expect, it } from "vitest";

import { decodeText, TEXT_PROBE } from "./textBytes";

const bytes = (...parts: (string | number[])[]) => {
  const out: number[] = [];
  for (const p of parts) out.push(...(typeof p === "string" ? new TextEncoder().encode(p) : p));
  return new Uint8Array(out);
};

describe("decodeText", () => {
  // [case, bytes, limit, text or null]
  const cases: [string, Uint8Array, number, string | null][] = [
    ["plain UTF-8", bytes("naïve café\n"), 100, "naïve café\n"],
    ["byte-order mark dropped", bytes([0xef, 0xbb, 0xbf], "a"), 100, "a"],
    ["bad sequence replaced", bytes("a", [0xff], "b"), 100, "a\uFFFDb"],
    ["NUL near the start", bytes("ab", [0], "c"), 100, null],
    ["one byte over the limit", bytes("abcd"), 3, null],
    ["exactly at the limit", bytes("abc"), 3, "abc"],
  ];
  it.each(cases)("%s", (_, input, limit, text) => {
    expect(decodeText(input, limit)).toBe(text);
  });

  it("looks for NUL only in the probe, as the host does", () => {
    const late = new Uint8Array(TEXT_PROBE + 2).fill(0x61);
    late[TEXT_PROBE + 1] = 0;
    expect(decodeText(late)).toHaveLength(TEXT_PROBE + 2);
    late[TEXT_PROBE - 1] = 0;
    expect(decodeText(late)).toBeNull();
  });
});
