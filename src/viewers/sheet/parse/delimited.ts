// Delimited text (comma, semicolon, tab or bar) to one sheet: decoding, the
// delimiter, RFC 4180 fields with lenient quoting, and cell kinds.
import { CellKind, SheetBuilder, type SheetRecord } from "./sheetBuilder";

/** UTF-16 by its byte-order mark, else strict UTF-8, else windows-1252. */
export function decodeText(bytes: Uint8Array): string {
  if (bytes.length >= 2 && bytes[0] === 0xff && bytes[1] === 0xfe) {
    return new TextDecoder("utf-16le").decode(bytes.subarray(2));
  }
  if (bytes.length >= 2 && bytes[0] === 0xfe && bytes[1] === 0xff) {
    return new TextDecoder("utf-16be").decode(bytes.subarray(2));
  }
  try {
    // The decoder drops a leading UTF-8 byte-order mark itself.
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return fixC1(new TextDecoder("windows-1252").decode(bytes));
  }
}

// Bytes 80 to 9F of windows-1252; some decoders read them as Latin-1 controls.
const WINDOWS_1252_C1 =
  "\u20ac\u0081\u201a\u0192\u201e\u2026\u2020\u2021\u02c6\u2030\u0160\u2039\u0152\u008d\u017d\u008f" +
  "\u0090\u2018\u2019\u201c\u201d\u2022\u2013\u2014\u02dc\u2122\u0161\u203a\u0153\u009d\u017e\u0178";

function fixC1(text: string): string {
  return /[\u0080-\u009f]/.test(text)
    ? text.replace(/[\u0080-\u009f]/g, (c) => WINDOWS_1252_C1[c.charCodeAt(0) - 0x80]!)
    : text;
}

const GUESS_CHARS = 65536;
const GUESS_LINES = 50;
const QUOTE = 34;
const CR = 13;
const LF = 10;

/** The delimiter of a leading "sep=" line and the text after it, or null. */
export function sepLine(text: string): { delimiter: string; rest: string } | null {
  const match = /^sep=([^])\r?\n/.exec(text);
  return match ? { delimiter: match[1]!, rest: text.slice(match[0].length) } : null;
}

/** Guesses the delimiter from the first lines, outside quotes. */
export function guessDelimiter(text: string, ext: string): string {
  const tabular = ext === "tsv" || ext === "tab";
  const candidates = tabular ? ["\t", ",", ";", "|"] : [",", ";", "\t", "|"];
  const codes = candidates.map((c) => c.charCodeAt(0));
  const lines: number[][] = [];
  let counts = [0, 0, 0, 0];
  let quoted = false;
  const end = Math.min(text.length, GUESS_CHARS);
  for (let i = 0; i < end && lines.length < GUESS_LINES; i++) {
    const ch = text.charCodeAt(i);
    if (ch === QUOTE) quoted = !quoted;
    else if (quoted) continue;
    else if (ch === LF) {
      lines.push(counts);
      counts = [0, 0, 0, 0];
    } else {
      const at = codes.indexOf(ch);
      if (at >= 0) counts[at]!++;
    }
  }
  if (text.length <= GUESS_CHARS && lines.length < GUESS_LINES && counts.some((n) => n > 0)) lines.push(counts);

  let best = candidates[0]!;
  let bestScore = 0;
  candidates.forEach((candidate, at) => {
    const tally = new Map<number, number>();
    for (const line of lines) {
      const k = line[at]!;
      if (k > 0) tally.set(k, (tally.get(k) ?? 0) + 1);
    }
    let score = 0;
    for (const [k, n] of tally) score = Math.max(score, n * 1000 + k);
    if (score > bestScore) {
      best = candidate;
      bestScore = score;
    }
  });
  return best;
}

const NUMBER =
  /^[-+(]?[$€£¥]?\s?(?:\d{1,3}(?:[,. \u00a0\u202f]\d{3})+|\d*)(?:[.,]\d+)?(?:[eE][-+]?\d+)?\)?\s?[%€]?$/;
const DATE =
  /^(?:\d{1,4}[-/.]\d{1,2}[-/.]\d{1,4}(?:[ T]\d{1,2}:\d{2}(?::\d{2}(?:\.\d+)?)?(?:Z|[+-]\d{2}:?\d{2})?)?|\d{1,2}:\d{2}(?::\d{2})?)$/;
const HAS_DIGIT = /\d/;

/** True for a first character that a number or date can begin with. */
function mayStartNumber(ch: number): boolean {
  return (
    (ch >= 48 && ch <= 57) ||
    ch === 45 || ch === 43 || ch === 40 || ch === 36 || ch === 46 || ch === 44 ||
    ch === 0x20ac || ch === 0xa3 || ch === 0xa5 ||
    ch <= 32 || ch === 0xa0 || ch === 0x202f || ch === 0xfeff
  );
}

/** 1 for a field that reads as a number or a date, else 0. */
export function fieldKind(field: string): number {
  if (field.length === 0 || field.length > 40 || !mayStartNumber(field.charCodeAt(0))) return CellKind.Text;
  const t = field.trim();
  if (!HAS_DIGIT.test(t)) return CellKind.Text;
  return NUMBER.test(t) || DATE.test(t) ? CellKind.Number : CellKind.Text;
}

/** Parses delimited text into rows of fields, one call per field and per row end. */
export function parseDelimited(
  text: string,
  delimiter: string,
  onField: (field: string) => void,
  onRowEnd: () => void,
): void {
  const n = text.length;
  if (n === 0) return;
  const d = delimiter.charCodeAt(0);
  let i = 0;
  for (;;) {
    let field: string;
    if (text.charCodeAt(i) === QUOTE) {
      // Quoted: from quote to quote; a doubled quote stands for one.
      let out = "";
      let from = i + 1;
      for (;;) {
        const close = text.indexOf('"', from);
        if (close < 0) {
          out += text.slice(from);
          i = n;
          break;
        }
        out += text.slice(from, close);
        if (text.charCodeAt(close + 1) === QUOTE) {
          out += '"';
          from = close + 2;
          continue;
        }
        i = close + 1;
        break;
      }
      // Anything after the closing quote up to the next delimiter or line break.
      const rest = i;
      while (i < n) {
        const ch = text.charCodeAt(i);
        if (ch === d || ch === CR || ch === LF) break;
        i++;
      }
      field = i > rest ? out + text.slice(rest, i) : out;
    } else {
      const from = i;
      while (i < n) {
        const ch = text.charCodeAt(i);
        if (ch === d || ch === CR || ch === LF) break;
        i++;
      }
      field = text.slice(from, i);
    }
    onField(field);
    if (i >= n) {
      onRowEnd();
      return;
    }
    const ch = text.charCodeAt(i);
    if (ch === d) {
      i++;
      if (i >= n) {
        onField("");
        onRowEnd();
        return;
      }
      continue;
    }
    // CR LF, a lone CR or a lone LF ends the row.
    i += ch === CR && text.charCodeAt(i + 1) === LF ? 2 : 1;
    onRowEnd();
    if (i >= n) return;
  }
}

/** The one sheet of a delimited-text file. */
export function readDelimited(bytes: Uint8Array, ext: string): SheetRecord {
  let text = decodeText(bytes);
  let delimiter: string;
  const sep = sepLine(text);
  if (sep) {
    delimiter = sep.delimiter;
    text = sep.rest;
  } else {
    delimiter = guessDelimiter(text, ext);
  }
  const builder = new SheetBuilder();
  parseDelimited(
    text,
    delimiter,
    (field) => builder.cell(field, fieldKind(field)),
    () => builder.endRow(),
  );
  return builder.done("Sheet", true);
}
