// Wide generated tables shared by the sheet benchmarks: CSVs of many
// columns and one line of many fields, the same texts on every run.
import { closeSync, openSync, writeSync } from "node:fs";

/** Deterministic pseudo-random numbers, so every run measures the same texts. */
export function random(seed) {
  let x = seed >>> 0 || 1;
  return () => {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    return (x >>> 0) / 4294967296;
  };
}

/** A cell of a wide table: half numbers, half made-up words of `letters` letters or so. */
export function wideCell(next, letters) {
  if (next() < 0.5) return (next() * 10 ** Math.floor(next() * 6)).toFixed(Math.floor(next() * 4));
  let word = "";
  const n = Math.max(1, Math.round(letters * (0.5 + next())));
  for (let i = 0; i < n; i++) word += String.fromCharCode(97 + Math.floor(next() * 26));
  return word;
}

/** A CSV of `cols` columns x `rows` rows (the first a header), written in pieces. */
export function makeWideCsv(path, cols, rows, letters) {
  const next = random(cols * 31 + rows);
  const fd = openSync(path, "w");
  const head = [];
  for (let c = 1; c <= cols; c++) head.push(`col${c}`);
  writeSync(fd, head.join(",") + "\n");
  for (let r = 1; r < rows; r++) {
    const line = [];
    for (let c = 0; c < cols; c++) line.push(wideCell(next, letters));
    writeSync(fd, line.join(",") + "\n");
  }
  closeSync(fd);
}

/** One line of `fields` fields of about 96 characters, a few words each. */
export function makeOneLine(path, fields) {
  const next = random(fields);
  const fd = openSync(path, "w");
  let chunk = [];
  for (let f = 0; f < fields; f++) {
    const words = [];
    let length = 0;
    while (length < 90) {
      const word = wideCell(next, 6);
      words.push(word);
      length += word.length + 1;
    }
    chunk.push(words.join(" "));
    if (chunk.length === 10000) {
      writeSync(fd, (f + 1 > 10000 ? "," : "") + chunk.join(","));
      chunk = [];
    }
  }
  if (chunk.length) writeSync(fd, "," + chunk.join(","));
  closeSync(fd);
}
