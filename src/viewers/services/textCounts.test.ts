import { describe, expect, it } from "vitest";

import { countLabel } from "./countLabel";
import { countText } from "./textCounts";

describe("countText", () => {
  // [text, words, lines]
  const cases: [string, number, number][] = [
    ["", 0, 0],
    ["\n", 0, 1],
    ["a\nb\n", 2, 2],
    ["a\nb", 2, 2],
    ["\n\n", 0, 2],
    ["don't stop", 2, 1],
    ["it’s 3.14, well-known", 3, 1],
    ["end. Next", 2, 1],
    ["a--b 'quoted'", 3, 1],
    ["x.y.z -- ... ", 1, 1],
    ["naïve café 東京 ١٢٣", 4, 1],
    ["tabs\tand\r\nCRLF\r\n", 3, 2],
  ];
  it.each(cases)("%j -> %d words, %d lines", (text, words, lines) => {
    expect(countText(text)).toEqual({ words, lines });
  });
});

describe("countLabel", () => {
  // [n, word, plural, label]
  const cases: [number, string, string | undefined, string][] = [
    [1, "word", undefined, "1 word"],
    [0, "word", undefined, "0 words"],
    [2048, "word", undefined, "2,048 words"],
    [1, "entry", "entries", "1 entry"],
    [2, "entry", "entries", "2 entries"],
  ];
  it.each(cases)("%d %s", (n, word, plural, want) => {
    expect(countLabel(n, word, plural)).toBe(want);
  });
});
