// Spreadsheets, delimited text and data files in the real program: files
// made by LibreOffice and the sqlite3 shell, a Parquet file from a writer on
// npm, shown in the sheet grid with their statistics lines.
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

import { parquetWriteBuffer } from "hyparquet-writer";

import { startApp } from "./lib/app.mjs";

const fixtures = join(dirname(fileURLToPath(import.meta.url)), "fixtures", "sheets");
const home = mkdtempSync(join(tmpdir(), "quillfern-sheets-"));
const file = (name) => join(home, name);
for (const name of ["people.csv", "book.xlsx", "book.xls", "book.ods", "shop.db", "shop-wal.db"]) {
  copyFileSync(join(fixtures, name), file(name));
}
writeFileSync(file("empty.csv"), "");
writeFileSync(
  file("cells.csv"),
  Array.from({ length: 80 }, (_, r) => Array.from({ length: 6 }, (_, c) => `r${r}c${c}`).join(",")).join("\n"),
);
writeFileSync(file("notes.sqlite"), "These are notes, not a database.\n");
writeFileSync(
  file("trips.parquet"),
  new Uint8Array(
    parquetWriteBuffer({
      columnData: [
        { name: "id", data: [1n, 9007199254740993n], type: "INT64" },
        { name: "city", data: ["Oslo", "Lima"], type: "STRING" },
        { name: "stops", data: [[1, 2, 3], [4]] },
      ],
    }),
  ),
);

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
  rmSync(home, { recursive: true, force: true });
});

const waitFor = (script, args = [], what = script, timeoutMs = 30000) =>
  app.waitFor(script, { args, what, timeoutMs });

const open = (path) => app.openDocument(path);

/** The statistics entries of the status bar once one matches `pattern`. */
const statistics = (pattern) =>
  waitFor(
    `const items = [...document.querySelectorAll(".statusbar-info > span")].map((n) => n.textContent);
     return items.some((t) => new RegExp(arguments[0]).test(t)) && items`,
    [pattern],
    `statistics ${pattern}`,
  );

/** Texts and classes of a grid row: the row head, then its drawn cells. */
const ROW = `
const row = [...document.querySelectorAll(arguments[0])].find((r) => r.dataset.row === String(arguments[1]));
if (!row) return null;
return [row.querySelector(".sheet-rowhead").textContent,
  ...[...row.querySelectorAll(".sheet-cell")].map((c) => [c.textContent, c.className.replace("sheet-cell", "").trim()])];`;
const row = (n, selector = ".sheet-row") => waitFor(ROW, [selector, n], `grid row ${n}`);

const FAILURE = `return (document.querySelector(".viewer-message[role=alert] p")?.textContent ?? "")`;

test("a CSV file shows its header row, numbered rows and aligned cells", async () => {
  await open(file("people.csv"));
  assert.ok((await statistics("rows ×")).includes("5 rows × 5 columns"));
  const letters = await app.execute(`return [...document.querySelectorAll(".sheet-colhead")].slice(0, 5).map((h) => h.textContent)`);
  assert.deepEqual(letters, ["A", "B", "C", "D", "E"]);
  const header = await row(1, ".sheet-header-row");
  assert.deepEqual(header.slice(0, 3), ["1", ["Name", ""], ["City", ""]]);
  const first = await row(2);
  assert.deepEqual(first.slice(0, 6), [
    "2",
    ["Ada Lovelace", ""],
    ["London", ""],
    ["1,234.50", "num"],
    ["2024-03-01", "num"],
    ['Said "hello", twice', ""],
  ]);
  // A quoted line break stays in its cell, drawn on one line.
  const multi = await row(4);
  assert.deepEqual(multi[5], ["multi\nline", ""]);
  const height = await app.execute(`return document.querySelector('.sheet-row[data-row="4"] .sheet-cell').getBoundingClientRect().height`);
  assert.equal(height, 22);
});

test("files whose names hold #, ?, % and spaces open", async () => {
  for (const name of ["Q1 #2 report?.csv", "growth 100%25 ü.csv"]) {
    writeFileSync(file(name), "Region,Total\nNorth,12\n");
    await open(file(name));
    assert.ok((await statistics("rows ×")).includes("2 rows × 2 columns"), name);
    assert.equal(await app.execute(FAILURE), "", name);
  }
});

test("an empty CSV file shows filler rows and columns and says so", async () => {
  await open(file("empty.csv"));
  await statistics("Empty sheet");
  const drawn = await app.execute(`return [document.querySelectorAll(".sheet-row").length, document.querySelectorAll(".sheet-colhead").length, !!document.querySelector(".sheet-header-row")]`);
  assert.ok(drawn[0] > 5 && drawn[1] > 5, `filler rows and columns: ${drawn}`);
  assert.equal(drawn[2], false);
});

test("a wide CSV gets every column's width, and the column at the left edge stays put", async () => {
  const letter = (n) => String.fromCharCode(97 + (Math.floor(n) % 26));
  const lines = [];
  for (let r = 0; r < 60; r++) {
    const cells = [];
    for (let c = 0; c < 3000; c++) {
      cells.push(c % 10 === 9 ? `a long text that widens its column ${r}` : `${letter(r)}${letter(c)}${letter(c / 26)}mmmmmm`);
    }
    lines.push(cells.join(","));
  }
  writeFileSync(file("wide.csv"), lines.join("\n") + "\n");
  await open(file("wide.csv"));
  await statistics("^60 rows ×");
  // Scrolled far right at once, most likely while widths left of it are still measured.
  const EDGE = `const el = document.querySelector(".sheet-scroll");
    const x = el.scrollLeft + document.querySelector(".sheet-corner").offsetWidth + 1;
    const head = [...el.querySelectorAll(".sheet-colhead")].find((h) => h.offsetLeft <= x && x < h.offsetLeft + h.offsetWidth);
    return head ? [head.textContent, Math.round(x - head.offsetLeft)] : null;`;
  await app.execute(`document.querySelector(".sheet-scroll").scrollLeft = 150000`);
  const edge = await waitFor(EDGE, [], "the column at the left edge");
  await waitFor(`return document.querySelector(".sheet-scroll").getAttribute("aria-busy") === null`, [], "every column measured");
  assert.deepEqual(await waitFor(EDGE, [], "the column at the left edge"), edge);
  // Row numbers stay at the left edge, far right of the first columns.
  const numbers = await app.execute(`const left = document.querySelector(".sheet-scroll").getBoundingClientRect().left;
    return [...document.querySelectorAll(".sheet-rowhead")].map((n) => Math.round(n.getBoundingClientRect().left - left))`);
  assert.ok(numbers.length > 3 && numbers.every((x) => x === 0), `row numbers at ${numbers}`);
  // Every tenth column holds a long text; the others are narrower.
  const heads = await app.execute(
    `return [...document.querySelectorAll(".sheet-colhead")].map((h) => [h.textContent, h.offsetWidth])`,
  );
  const index = (letters) => [...letters].reduce((n, ch) => n * 26 + ch.charCodeAt(0) - 64, 0) - 1;
  assert.ok(heads.length > 3, `columns drawn: ${heads}`);
  for (const [letters, width] of heads) {
    if (index(letters) % 10 === 9) assert.ok(width > 200, `${letters} ${width}`);
    else assert.ok(width > 64 && width < 200, `${letters} ${width}`);
  }
});

for (const name of ["book.xlsx", "book.xls", "book.ods"]) {
  test(`a workbook (${name}) shows its sheets with a picker`, async () => {
    await open(file(name));
    const line = await statistics("rows ×");
    assert.ok(line.includes("2 sheets") && line.includes("3 rows × 4 columns"), String(line));
    const tabs = await app.execute(`return [...document.querySelectorAll('.sheet-tabs label')].map((l) => l.textContent)`);
    assert.deepEqual(tabs, ["Stock", "Notes"]);
    assert.equal(await app.execute(`return !!document.querySelector(".sheet-header-row")`), false);
    const pen = await row(2);
    assert.equal(pen[0], "2");
    assert.equal(pen[1][0], "Fountain pen with a long descriptive name");
    assert.deepEqual(pen[2], ["12", "num"]);
    // The reader takes the legacy file's boolean as FALSE; either way it is centred.
    assert.match(pen[3][0], name.endsWith(".xls") ? /^(TRUE|FALSE)$/ : /^TRUE$/);
    assert.equal(pen[3][1], "center");
    assert.equal(pen[4][1], "num");
    // The long text widened its column; the short ones stay at the narrowest.
    const widths = await app.execute(`return [...document.querySelectorAll('.sheet-row[data-row="2"] .sheet-cell')].slice(0, 2).map((c) => c.offsetWidth)`);
    assert.ok(widths[0] > 200 && widths[1] === 64, `column widths ${widths}`);

    await app.execute(`document.querySelectorAll('.sheet-tabs input')[1].click()`);
    await statistics("1 row × 3 columns");
    const note = await row(1);
    assert.deepEqual(note.slice(1, 4), [["", ""], ["", ""], ["Second sheet", ""]]);
  });
}

/** Moves the mouse onto the middle of the first element `css` finds. */
async function pointAt(css, x = 0) {
  const ref = Object.values(await app.session.findElement(css))[0];
  await app.session.cmd("POST", "/actions", {
    actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [{ type: "pointerMove", duration: 0, origin: { "element-6066-11e4-a52e-4f735466cecf": ref }, x, y: 0 }] }],
  });
}

const TIP = `return document.querySelector(".sheet-tip")?.textContent ?? null`;
/** The text of the cell under the tooltip's pointer: the cell the pointer rests on. */
const HOVERED = `return document.querySelector(".sheet-cell:hover")?.textContent ?? null`;

test("a cell's tooltip goes when the grid scrolls under the pointer and when another document opens", async () => {
  await open(file("cells.csv"));
  await row(4);
  await pointAt(`.sheet-row[data-row="4"] .sheet-cell:nth-child(3)`);
  assert.equal(await waitFor(TIP), "r3c1");

  // the grid scrolls under the still pointer: the tooltip goes; a move shows the cell now under it
  await app.execute(`document.querySelector(".sheet-scroll").scrollTop += 88`);
  await waitFor(`return document.querySelector(".sheet-tip") === null`, [], "no tooltip after scrolling");
  await pointAt(`.sheet-row[data-row="8"] .sheet-cell:nth-child(3)`, 1);
  assert.equal(await waitFor(TIP), "r7c1");
  assert.equal(await app.execute(HOVERED), "r7c1");

  // another document opens under the still pointer: no tooltip over it
  await open(file("notes.sqlite"));
  await waitFor(`${FAILURE}.startsWith("This file could not be read")`);
  await app.session.executeAsync(`const done = arguments[0]; setTimeout(() => done(true), 800)`);
  assert.equal(await app.execute(TIP), null);
  await app.session.cmd("DELETE", "/actions");
});

test("a SQLite database lists tables before views and shows exact values", async () => {
  await open(file("shop.db"));
  const line = await statistics("^2 rows$");
  assert.ok(line.includes("4 tables"), String(line));
  // "sqlite1" is the user's own table, not one of the engine's.
  const options = await app.execute(`return [...document.querySelectorAll("select.data-pick option")].map((o) => o.textContent)`);
  assert.deepEqual(options, ["items", "sqlite1", "cheap", "endless"]);
  const header = await row(1, ".sheet-header-row");
  assert.deepEqual(header.slice(1, 7).map((c) => c[0]), ["id", "name", "price", "big", "photo", "note"]);
  const pen = await row(2);
  assert.deepEqual(pen.slice(1, 7), [
    ["1", "num"],
    ["Pen", ""],
    ["2.5", "num"],
    ["9223372036854775807", "num"],
    ["‹16 bytes›", "center"],
    ["", ""],
  ]);
  assert.deepEqual((await row(3))[4], ["-9007199254740993", "num"]);

  // A recursive view never ends: its count gives up, its first rows show.
  await app.execute(`const s = document.querySelector("select.data-pick"); s.value = "3"; s.dispatchEvent(new Event("change", { bubbles: true }))`);
  // The locale's grouping: none under the test display's locale.
  const endless = await statistics("showing the first 100[,.\\s]?000$");
  assert.ok(!endless.some((t) => /rows?$/.test(t)), String(endless));
  assert.deepEqual((await row(2)).slice(0, 2), ["2", ["1", "num"]]);
});

test("a database in write-ahead-log mode opens", async () => {
  await open(file("shop-wal.db"));
  await statistics("^1 row$");
  assert.deepEqual((await row(2)).slice(1, 3), [["2024-01-01", ""], ["started", ""]]);
});

test("a Parquet file shows one table with exact 64-bit values and lists as JSON", async () => {
  await open(file("trips.parquet"));
  await statistics("^2 rows$");
  assert.deepEqual((await row(3)).slice(1, 4), [["9007199254740993", "num"], ["Lima", ""], ["[4]", ""]]);
});

test("a file that is no database fails with the fixed message", async () => {
  await open(file("notes.sqlite"));
  const message = await waitFor(FAILURE, [], "failure");
  assert.equal(message, "This file could not be read. This is not a SQLite database.");
});
