import { describe, expect, it } from "vitest";

import { decodeText, fieldKind, guessDelimiter, parseDelimited, readDelimited, sepLine } from "./delimited";
import { cellKind, cellText, rowCells } from "./sheetBuilder";
import type { SheetRecord } from "./sheetBuilder";

const enc = (text: string) => new TextEncoder().encode(text);

const rowsOf = (s: SheetRecord) =>
  Array.from({ length: s.rows }, (_, r) => Array.from({ length: rowCells(s, r) }, (_, c) => cellText(s, r, c)));

function parse(text: string, d = ","): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  parseDelimited(text, d, (f) => row.push(f), () => {
    rows.push(row);
    row = [];
  });
  return rows;
}

describe("decoding", () => {
  it("reads UTF-16 by its mark, UTF-8 without its mark, else windows-1252", () => {
    const le = new Uint8Array([0xff, 0xfe, ...[..."é,1"].flatMap((c) => [c.charCodeAt(0), 0])]);
    const be = new Uint8Array([0xfe, 0xff, ...[..."é,1"].flatMap((c) => [0, c.charCodeAt(0)])]);
    expect(decodeText(le)).toBe("é,1");
    expect(decodeText(be)).toBe("é,1");
    expect(decodeText(new Uint8Array([0xef, 0xbb, 0xbf, ...enc("a;b")]))).toBe("a;b");
    // "Café €5" in windows-1252: é is E9, the euro sign 80.
    expect(decodeText(new Uint8Array([0x43, 0x61, 0x66, 0xe9, 0x20, 0x80, 0x35]))).toBe("Café €5");
  });
});

describe("the delimiter", () => {
  it("comes from a sep= line, which is removed", () => {
    expect(sepLine("sep=;\r\na,b;c\n")).toEqual({ delimiter: ";", rest: "a,b;c\n" });
    expect(sepLine("sep=\n")).toBeNull();
    const s = readDelimited(enc("sep=;\na,b,c;d\n1,2,3;4\n"), "csv");
    expect(rowsOf(s)).toEqual([["a,b,c", "d"], ["1,2,3", "4"]]);
  });

  // [text, ext, delimiter]
  it.each([
    ['"1,5";2;3\n"2,5";4;5\n', "csv", ";"],
    ["a|b|c", "csv", "|"],
    ["a\tb,c\nd\te,f\n", "csv", ","],
    ["a\tb,c\nd\te,f\n", "tsv", "\t"],
    ["plain words only\n", "tsv", "\t"],
    ["plain words only\n", "csv", ","],
    ["a;b;c\nd;e;f\ng,h\n", "csv", ";"],
    ["x,y\n" + "a;b\n".repeat(60), "csv", ";"],
  ])("%j (%s) uses %j", (text, ext, delimiter) => expect(guessDelimiter(text, ext)).toBe(delimiter));

  it("reads only the first 50 lines", () => {
    const text = "a;b\n".repeat(50) + "a,b,c\n".repeat(100);
    expect(guessDelimiter(text, "csv")).toBe(";");
  });
});

describe("parsing", () => {
  // [text, rows]
  it.each([
    ["", []],
    ["a,b\r\nc,d\r\n", [["a", "b"], ["c", "d"]]],
    ["a,b\rc\nd", [["a", "b"], ["c"], ["d"]]],
    ["a,", [["a", ""]]],
    ['"ab"cd,e', [["abcd", "e"]]],
    ['"a""b",c', [['a"b', "c"]]],
    ['"line\none",x\n', [["line\none", "x"]]],
    ['a"b,c', [['a"b', "c"]]],
    ['"never closed,\nstill', [["never closed,\nstill"]]],
    ["a\n\nb\n", [["a"], [""], ["b"]]],
  ])("%j", (text, rows) => expect(parse(text)).toEqual(rows));

  it("keeps ragged rows and marks the first row as the header", () => {
    const s = readDelimited(enc("\ufeffname,n,extra\nx,1\ny,2,3,4\n\n"), "csv");
    expect(s).toMatchObject({ name: "Sheet", header: true, rows: 3, cols: 4 });
    expect(rowsOf(s)).toEqual([["name", "n", "extra"], ["x", "1"], ["y", "2", "3", "4"]]);
    expect([cellKind(s, 1, 1), cellKind(s, 1, 0)]).toEqual([1, 0]);
  });

  it("gives an empty file no rows and no header", () => {
    expect(readDelimited(new Uint8Array(0), "csv")).toMatchObject({ rows: 0, cols: 0, header: false });
  });
});

describe("cell kinds", () => {
  it.each([
    "1 234,50 €",
    "(1,234.00)",
    "12%",
    "2024-03-01",
    "01.02.2024 13:45",
    "13:45:10",
    "1e-3",
    "-42",
    " 7 ",
    "$1,000",
    "2024-03-01T10:20:30.5Z",
    "1\u202f234",
  ])("%j is a number or date", (text) => expect(fieldKind(text)).toBe(1));

  it.each(["abc", "N/A", "", "-", "1".repeat(41), "12 apples", "1.2.3.4.5"])(
    "%j is text",
    (text) => expect(fieldKind(text)).toBe(0),
  );
});
