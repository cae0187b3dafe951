// Big tables in the real program: a 100 MB CSV of 1,000,000 rows, a
// workbook of 200,000 rows and a SQLite table of 1,000,000 rows (the first
// 100,000 loaded), and wide ones: CSVs of 2,000 columns x 2,000 rows, 20,000
// columns x 200 rows and one line of 300,000 fields, a workbook of 10,000
// columns and a SQLite table of 2,000 columns; all generated here. For each:
// the time from asking the window to open the file until the grid and its
// statistics line show, against a floor measured in the same run (the same
// bytes fetched in the page and scanned for commas and line ends in a plain
// loop), the time until every column width is known, the longest gap between
// frames until a second after that, how many gaps were over 100 ms and each
// of them with the grid's cells and canvas width at its end and what the page
// recorded meanwhile, and the program's memory.
// Run after building:
//   node bench/sheets.mjs [csv|xlsx|sqlite|wide2k|wide20k|line300k|widexlsx|widesqlite ...]
import { execFileSync } from "node:child_process";
import { closeSync, mkdtempSync, openSync, rmSync, statSync, writeSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import * as XLSX from "xlsx";

import { startReturningApp } from "./lib/returning_app.mjs";
import { programMemory } from "../e2e/lib/big_documents.mjs";
import { chosenCases } from "./lib/cases.mjs";
import { DURING } from "./lib/open_probe.mjs";
import { makeOneLine, makeWideCsv, random, wideCell } from "./lib/wide_tables.mjs";

const folder = mkdtempSync(join(tmpdir(), "quillfern-bench-sheets-"));
const MB = 1024 * 1024;

/** 1,000,000 rows of about 100 bytes: quoted fields with commas and doubled quotes. */
function makeCsv(path) {
  const fd = openSync(path, "w");
  writeSync(fd, "id,name,remark,amount,date,city,code\n");
  let chunk = [];
  for (let i = 1; i <= 1_000_000; i++) {
    const month = String((i % 12) + 1).padStart(2, "0");
    const day = String((i % 28) + 1).padStart(2, "0");
    chunk.push(
      `${i},"Walker, Ann ${i % 1000}","She said ""fine"" at ${i % 97}",${(i * 1.37).toFixed(2)},2024-${month}-${day},City ${i % 500},CODE-${(i * 7919) % 1000003}\n`,
    );
    if (chunk.length === 10000) {
      writeSync(fd, chunk.join(""));
      chunk = [];
    }
  }
  writeSync(fd, chunk.join(""));
  closeSync(fd);
}

function makeWideWorkbook(path, cols, rows) {
  const next = random(cols + rows);
  const data = [Array.from({ length: cols }, (_, c) => `col${c + 1}`)];
  for (let r = 1; r < rows; r++) {
    data.push(Array.from({ length: cols }, () => (next() < 0.5 ? Math.round(next() * 1e6) / 100 : wideCell(next, 4))));
  }
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet(data), "Wide");
  XLSX.writeFile(book, path);
}

/** A table of 2,000 columns (SQLite's own limit) x `rows` rows. */
function makeWideDatabase(path, rows) {
  const cols = 2000;
  const names = Array.from({ length: cols }, (_, c) => `c${c + 1}`);
  const values = names.map((_, c) =>
    c % 2 ? `(x * ${c + 7}) % 100003 * 0.01` : `char(97 + (x * ${c + 3}) % 26, 97 + (x + ${c}) % 26, 97 + (x * ${c}) % 23)`,
  );
  execFileSync("sqlite3", [
    path,
    `CREATE TABLE wide(${names.join(", ")});
     WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n LIMIT ${rows})
     INSERT INTO wide SELECT ${values.join(", ")} FROM n;`,
  ]);
}

function makeWorkbook(path) {
  const rows = [["id", "name", "amount", "date", "city"]];
  for (let i = 1; i <= 200_000; i++) rows.push([i, `Walker ${i % 1000}`, i * 1.37, `2024-01-${String((i % 28) + 1).padStart(2, "0")}`, `City ${i % 500}`]);
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet(rows), "Data");
  XLSX.writeFile(book, path);
}

function makeDatabase(path) {
  execFileSync("sqlite3", [
    path,
    `CREATE TABLE trips(id INTEGER PRIMARY KEY, city TEXT, fare REAL, stamp TEXT, note TEXT);
     WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 1000000)
     INSERT INTO trips SELECT x, 'City ' || (x % 500), x * 0.37, '2024-01-01 10:' || (x % 60), 'note, "quoted" ' || x FROM c;`,
  ]);
}

/** Fetches the file in the page and scans it for commas and line ends. */
const FLOOR = `
const [url, done] = arguments;
const start = performance.now();
fetch(url).then((r) => r.arrayBuffer()).then((buffer) => {
  const bytes = new Uint8Array(buffer);
  let commas = 0, lines = 0;
  for (let i = 0; i < bytes.length; i++) {
    const c = bytes[i];
    if (c === 44) commas++;
    else if (c === 10) lines++;
  }
  done({ ms: performance.now() - start, commas, lines });
}, (e) => done({ ms: -1, error: String(e) }));
`;

/**
 * Opens the file and answers when a new grid and a statistics entry matching
 * `pattern` show (shown), and when the grid no longer measures its columns
 * (measured; a grid that measures them all at once is measured when shown).
 */
const OPEN = `
const [path, pattern, done] = arguments;
for (const old of document.querySelectorAll(".sheet-scroll")) old.dataset.old = "1";
let last = performance.now(), maxGap = 0, over100 = 0, running = true;
const gaps = [];
${DURING}
const tick = () => {
  const now = performance.now();
  if (now - last > 100) {
    over100++;
    const phase = shown < 0 ? "before shown" : "after shown";
    // What the frame drew: the grid's cells and its canvas width by then.
    const grid = document.querySelector(".sheet-scroll:not([data-old])");
    const drew = grid ? \`\${grid.querySelectorAll(".sheet-cell").length} cells, canvas \${grid.firstElementChild?.style.width}\` : "no grid";
    gaps.push({ from: Math.round(last - start), ms: Math.round(now - last), phase, drew, during: during(last, now) });
  }
  maxGap = Math.max(maxGap, now - last);
  last = now;
  if (running) requestAnimationFrame(tick);
};
requestAnimationFrame(tick);
const start = performance.now();
window.__QUILLFERN__.invoke("plugin:event|emit_to", { target: "main", event: "open-paths", payload: [path] });
const test = new RegExp(pattern);
let shown = -1;
const poll = () => {
  const items = [...document.querySelectorAll(".statusbar-info > span")].map((n) => n.textContent);
  const scroll = document.querySelector(".sheet-scroll:not([data-old])");
  if (shown < 0 && scroll?.querySelector(".sheet-row") && items.some((t) => test.test(t))) shown = performance.now() - start;
  if (shown >= 0 && scroll?.getAttribute("aria-busy") !== "true") {
    const measured = performance.now() - start;
    // Frames just after the grid is complete count too.
    setTimeout(() => { running = false; done({ shown, measured, maxGap, over100, items, gaps }); }, 1000);
    return;
  }
  if (performance.now() - start > 600000) { running = false; return done({ shown: -1, maxGap, items }); }
  setTimeout(poll, 10);
};
poll();
`;

const CASES = {
  csv: { name: "rows.csv", make: makeCsv, pattern: "^1[,.\\s\\u00a0\\u202f]?000[,.\\s\\u00a0\\u202f]?001 rows ×" },
  xlsx: { name: "rows.xlsx", make: makeWorkbook, pattern: "^200[,.\\s\\u00a0\\u202f]?001 rows ×" },
  sqlite: { name: "rows.db", make: makeDatabase, pattern: "^showing the first" },
  wide2k: { name: "wide2k.csv", make: (p) => makeWideCsv(p, 2000, 2000, 3), pattern: "^2[,.\\s\\u00a0\\u202f]?000 rows ×" },
  wide20k: { name: "wide20k.csv", make: (p) => makeWideCsv(p, 20000, 200, 4), pattern: "^200 rows ×" },
  line300k: { name: "line300k.csv", make: (p) => makeOneLine(p, 300_000), pattern: "^1 row ×" },
  widexlsx: { name: "wide.xlsx", make: (p) => makeWideWorkbook(p, 10000, 100), pattern: "^100 rows ×" },
  widesqlite: { name: "wide.db", make: (p) => makeWideDatabase(p, 1000), pattern: "^1[,.\\s\\u00a0\\u202f]?000 rows" },
};

const round = (n) => Math.round(n);
const chosen = chosenCases(CASES);
try {
  for (const key of chosen) {
    const c = CASES[key];
    const path = join(folder, c.name);
    c.make(path);
    const size = statSync(path).size;
    const app = await startReturningApp();
    try {
      await app.session.setTimeouts({ script: 900000 });
      await new Promise((r) => setTimeout(r, 1000));
      const base = programMemory(app);
      const floor = await app.executeAsync(FLOOR, [`asset://localhost/${encodeURIComponent(path)}`]);
      let peak = 0;
      const sampler = setInterval(() => (peak = Math.max(peak, programMemory(app) ?? 0)), 200);
      const result = await app.executeAsync(OPEN, [path, c.pattern]);
      clearInterval(sampler);
      const after = programMemory(app);
      if (result.shown < 0) throw new Error(`${key}: the grid did not show (${result.items})`);
      console.log(
        `${key}: ${(size / MB).toFixed(1)} MB; grid and statistics in ${round(result.shown)} ms ` +
          `(floor ${round(floor.ms)} ms, ${(result.shown / floor.ms).toFixed(1)}x); every column measured in ${round(result.measured)} ms; ` +
          `longest frame gap ${round(result.maxGap)} ms, ${result.over100} over 100 ms; ` +
          `memory ${round(base / MB)} MB before, ${round(peak / MB)} MB peak, ${round(after / MB)} MB after ` +
          `(+${((after - base) / size).toFixed(1)}x the file, peak +${((peak - base) / size).toFixed(1)}x); ${result.items.slice(-3).join(" · ")}`,
      );
      for (const g of result.gaps ?? []) {
        console.log(`    gap ${g.ms} ms at ${g.from} ms (${g.phase}; ${g.drew})` + (g.during.length ? `: ${g.during.join(", ")}` : ""));
      }
    } finally {
      await app.close();
    }
    rmSync(path, { force: true });
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}
