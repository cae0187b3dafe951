import { describe, expect, it } from "vitest";

import { CHUNK_LINES as C, ChunkCutter, chunkRanges, pieceLines, splitChunks } from "./chunks";

describe("blocks of lines", () => {
  it.each([
    ["", 2, [""]],
    ["a", 2, ["a"]],
    ["a\n", 2, ["a\n"]],
    ["a\nb\n", 2, ["a\nb\n"]],
    ["a\nb\nc", 2, ["a\nb\n", "c"]],
    ["a\nb\nc\nd\n", 2, ["a\nb\n", "c\nd\n"]],
    ["a\r\nb\r\nc\r\n", 2, ["a\r\nb\r\n", "c\r\n"]],
    ["\n\n\n\n\n", 2, ["\n\n", "\n\n", "\n"]],
  ])("cuts %j after every %i-th line feed", (text, size, pieces) => {
    expect(splitChunks(text, size)).toEqual(pieces);
  });

  // [text, lines, characters, pieces]
  it.each([
    ["aaaa\nb\nc\ndd\n", 9, 5, ["aaaa\n", "b\nc\ndd\n"]],
    ["aaaaaaaa\nb\n", 9, 3, ["aaaaaaaa\n", "b\n"]],
    ["ab\ncd\nef\ngh", 9, 3, ["ab\n", "cd\n", "ef\n", "gh"]],
    ["a\nb\nc\nd\n", 2, 100, ["a\nb\n", "c\nd\n"]],
  ])("cuts %j after %i lines or at %i characters, at a line's end", (text, size, chars, pieces) => {
    expect(splitChunks(text, size, chars)).toEqual(pieces);
  });

  it("gives the text back whole and counts every line once", () => {
    const text = Array.from({ length: 2 * C + 321 }, (_, i) => `line ${i}`).join("\n");
    const pieces = splitChunks(text);
    expect(pieces).toHaveLength(3);
    expect(pieces.join("")).toBe(text);
    expect(pieces.map(pieceLines)).toEqual([C, C, 321]);
  });

  it.each([
    ["", 2, 100],
    ["a\nb\nc", 2, 100],
    ["a\nb\nc\nd\n", 2, 100],
    ["\n\n\n\n\n", 2, 100],
    ["ab\ncd\nef\ngh", 9, 3],
    ["aaaa\nb\nc\ndd\n", 9, 5],
  ])("cut a piece at a time, %j gives the pieces cut at once and is done at its end", (text, size, chars) => {
    const whole = splitChunks(text, size, chars);
    const cutter = new ChunkCutter(text, size, chars);
    for (let n = 1; n <= whole.length; n++) {
      expect(cutter.cutTo(n)).toEqual(whole.slice(0, n));
      expect(cutter.done).toBe(n === whole.length);
    }
    expect(cutter.cutTo(whole.length + 5)).toEqual(whole);
  });

  it.each([
    [0, []],
    [1, [[0, 1]]],
    [C, [[0, C]]],
    [2 * C + 1, [[0, C], [C, 2 * C], [2 * C, 2 * C + 1]]],
  ])("splits %i lines into ranges", (count, ranges) => {
    expect(chunkRanges(count)).toEqual(ranges);
  });
});
