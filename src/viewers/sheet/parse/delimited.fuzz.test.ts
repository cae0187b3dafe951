// @vitest-environment node
import fc from "fast-check";
import { describe, expect } from "vitest";

import { bytes, bytesFrom, fixture, fuzzReader } from "../../../test/fuzz";
import { decodeText, readDelimited } from "./delimited";
import type { SheetRecord } from "./sheetBuilder";

const utf16 = (text: string) => {
  const out = new Uint8Array(2 + text.length * 2);
  out.set([0xff, 0xfe]);
  for (let i = 0; i < text.length; i++) out.set([text.charCodeAt(i) & 255, text.charCodeAt(i) >> 8], 2 + 2 * i);
  return out;
};

const seeds = [
  fixture("e2e/fixtures/sheets/people.csv"),
  bytes('sep=;\r\n"1,5";2;3\r\n"a""b";"ab"cd;\r\n;;\n'),
  bytes("name\tprice\tdate\nTea\t1 234,50 €\t2024-03-01\nCake\t(1,234.00)\t13:45:10\n"),
  utf16("a|b|c\n1|2|3\n"),
  Uint8Array.from([0x63, 0x61, 0x66, 0xe9, 0x2c, 0x80, 0x0a, 0x22, 0x0d]),
];

describe("delimited-text reader", () => {
  fuzzReader({
    name: "csv",
    input: fc.tuple(bytesFrom(seeds), fc.constantFrom("csv", "tsv")),
    runs: 1500,
    // nothing in the decoding or parsing rejects a file
    messages: [],
    read: ([data, ext]: [Uint8Array, string]) => readDelimited(data, ext),
    check: (sheet: SheetRecord, [data]: [Uint8Array, string]) => {
      const { rows, cols, rowStart, cellEnd, kind, text } = sheet;
      expect(rowStart.length).toBe(rows + 1);
      expect(rowStart[0]).toBe(0);
      expect(cellEnd.length).toBe(rowStart[rows]);
      expect(kind.length).toBe(cellEnd.length);
      // plain loops: an expect per cell is slow on big inputs
      let rowsOk = true;
      for (let r = 0; r < rows; r++) {
        const cells = rowStart[r + 1]! - rowStart[r]!;
        rowsOk &&= cells >= 0 && cells <= cols;
      }
      let cellsOk = true;
      for (let i = 0; i < cellEnd.length; i++) {
        cellsOk &&= cellEnd[i]! >= (i > 0 ? cellEnd[i - 1]! : 0) && kind[i]! <= 1;
      }
      expect({ rowsOk, cellsOk }).toEqual({ rowsOk: true, cellsOk: true });
      expect(cellEnd.length ? cellEnd[cellEnd.length - 1] : 0).toBe(text.length);
      expect(text.length).toBeLessThanOrEqual(decodeText(data).length);
      expect(sheet.header).toBe(rows > 0);
    },
  });
});
