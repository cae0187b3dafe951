// Faults found in review, in the real program: a reopened document starts
// fresh; a book or model that failed shows the file once it is mended on
// disk; announcement card, pop-out typeface, names as written; and the data
// worker's readers each fetched only for their own kind of file.
import assert from "node:assert/strict";
import { copyFileSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, utimesSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { after, afterEach, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { strToU8, zipSync } from "fflate";

import { programPath, startApp } from "./lib/app.mjs";
import { makePdf, makePng } from "./lib/document_fixtures.mjs";

const fixtures = resolve(dirname(fileURLToPath(import.meta.url)), "fixtures");
const home = mkdtempSync(join(tmpdir(), "quillfern-review-"));
const file = (name) => join(home, name);

/** A Word document of many paragraphs, far taller than the window. */
function longDocx(paragraphs) {
  const body = Array.from({ length: paragraphs }, (_, i) => `<w:p><w:r><w:t>Paragraph ${i + 1} of the long letter.</w:t></w:r></w:p>`).join("");
  return zipSync({
    "[Content_Types].xml": strToU8(
      `<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">` +
        `<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>` +
        `<Default Extension="xml" ContentType="application/xml"/>` +
        `<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>`,
    ),
    "_rels/.rels": strToU8(
      `<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">` +
        `<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>`,
    ),
    "word/document.xml": strToU8(
      `<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>${body}</w:body></w:document>`,
    ),
  });
}

writeFileSync(file("fifteen.pdf"), makePdf({ pages: 15 }));
writeFileSync(file("letter.docx"), longDocx(400));
writeFileSync(file("large-4000x3000.png"), makePng(8, 6));

let app;
before(async () => {
  app = await startApp();
});
afterEach(closeAll);
after(async () => {
  await app?.close();
  rmSync(home, { recursive: true, force: true });
});

const waitFor = (script, args = [], what = script, timeoutMs = 30000) => app.waitFor(script, { args, what, timeoutMs });
const open = (path) => app.openDocument(path);
const FAILURE = `return (document.querySelector(".viewer-message[role=alert] p")?.textContent ?? "")`;
const STATUS = `return (document.querySelector(".statusbar-info")?.textContent ?? "")`;

/** Closes the document with its sidebar row's close button. */
async function closeDocument(name) {
  const closed = await app.execute(
    `const b = document.querySelector('.sidebar [aria-label="Close ' + arguments[0] + '"]'); if (!b) return false; b.click(); return true;`,
    [name],
  );
  assert.ok(closed, `close button of ${name}`);
  await waitFor(`return !document.querySelector('.sidebar [aria-label="Close ' + arguments[0] + '"]')`, [name], `${name} closed`);
}

/** Closes whatever the test left open, so a failure does not spill into the next test. */
async function closeAll() {
  await app.execute(`for (const b of document.querySelectorAll('.sidebar [aria-label^="Close "]')) b.click();`).catch(() => {});
}

/** Replaces a file's content and moves its stamp on, as an editor saving it would. */
function replace(path, content) {
  writeFileSync(path, content);
  const later = new Date(Date.now() + 5000);
  utimesSync(path, later, later);
}

test("a PDF closed at page 9 and opened again starts at page 1", async () => {
  await open(file("fifteen.pdf"));
  await waitFor(`return document.querySelector(".pdf-count")?.textContent === "1 of 15"`);
  // Page by page to page 9, back again if a turn overshoots.
  for (let i = 0; i < 60; i++) {
    const count = await app.execute(`return document.querySelector(".pdf-count").textContent`);
    const page = Number.parseInt(count, 10);
    if (page === 9) break;
    await app.execute(`document.querySelector('header button[aria-label="' + arguments[0] + '"]').click()`, [page < 9 ? "Next page" : "Previous page"]);
    await app
      .waitFor(`return document.querySelector(".pdf-count").textContent !== arguments[0]`, { args: [count], timeoutMs: 3000 })
      .catch(() => {});
  }
  await waitFor(`return document.querySelector(".pdf-count")?.textContent === "9 of 15"`);
  await sleep(400); // the place is saved
  await closeDocument("fifteen.pdf");
  await sleep(500);

  await open(file("fifteen.pdf"));
  await waitFor(`return !!document.querySelector(".pdf-count")`);
  await sleep(800);
  assert.equal(await app.execute(`return document.querySelector(".pdf-count").textContent`), "1 of 15");
  assert.ok((await app.execute(`return document.querySelector(".pdf-desk").scrollTop`)) < 50);
  await closeDocument("fifteen.pdf");
});

test("a Word document closed right after a scroll opens again at the top", async () => {
  const PAGES = `return document.querySelector(".word-pages:not([hidden])")?.shadowRoot?.textContent.includes("Paragraph 400") ?? false`;
  await open(file("letter.docx"));
  await waitFor(PAGES, [], "the letter's pages", 60000);
  // Scrolled, and closed as soon as the viewer has seen the scroll: well
  // within its save delay.
  const scrolled = await app.executeAsync(`const done = arguments[0];
    const desk = document.querySelector(".word-desk");
    desk.addEventListener("scroll", () => {
      document.querySelector('.sidebar [aria-label="Close letter.docx"]').click();
      done(desk.scrollTop);
    }, { once: true });
    desk.scrollTop = 3000;`);
  assert.equal(scrolled, 3000);
  await waitFor(`return !document.querySelector('.sidebar [aria-label="Close letter.docx"]')`);
  await sleep(500);

  await open(file("letter.docx"));
  await waitFor(PAGES, [], "the letter's pages again", 60000);
  await sleep(800);
  assert.equal(await app.execute(`return document.querySelector(".word-desk").scrollTop`), 0);
  await closeDocument("letter.docx");
});

test("a damaged book shows its pages once the file is mended, without closing it", async () => {
  const path = file("mended.epub");
  writeFileSync(path, "This is not a book.\n");
  await open(path);
  assert.match(await waitFor(`${FAILURE.replace("return ", "const f = ")}; return f.startsWith("Could not open this book") && f`), /^Could not open this book\. /);

  replace(path, readFileSync(join(fixtures, "books/lantern.epub")));
  await waitFor(`return document.querySelector(".ebook-progress")?.textContent.endsWith("%")`, [], "the book's progress", 40000);
  assert.equal(await app.execute(FAILURE), "");
  assert.equal(await app.execute(`return document.querySelector('header button[aria-label="Next page"]')?.disabled`), false);
  await closeDocument("mended.epub");
});

test("a model without shapes shows once the file gets a triangle, without closing it", async () => {
  const path = file("mended.obj");
  writeFileSync(path, "v 0 0 0\nv 1 1 1\np 1 2\n");
  await open(path);
  assert.equal(
    await waitFor(`${FAILURE.replace("return ", "const f = ")}; return f.startsWith("This model") && f`),
    "This model could not be shown. There are no 3D shapes in this file.",
  );

  replace(path, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  assert.match(await waitFor(`${STATUS.replace("return ", "const s = ")}; return s.includes("triangle") && s`, [], "the triangle", 40000), /1 triangle$/);
  assert.equal(await app.execute(`return !!document.querySelector(".model-stage canvas")`), true);
  assert.equal(await app.execute(FAILURE), "");
  await closeDocument("mended.obj");
});

test("a file name reads as written in the sidebar: the x between digits stays an x", async () => {
  await open(file("large-4000x3000.png"));
  // The name drawn as it is and drawn with a multiplication sign: with the
  // typeface's contextual alternates on, both come out the same width.
  const widths = await app.execute(`
    const title = [...document.querySelectorAll(".sidebar .row-title")].find((e) => e.textContent === "large-4000x3000.png");
    const probe = title.cloneNode(false);
    probe.textContent = "large-4000\u00d73000.png";
    title.after(probe);
    const width = (el) => { const r = document.createRange(); r.selectNodeContents(el); return r.getBoundingClientRect().width; };
    const answer = [width(title), width(probe)];
    probe.remove();
    return answer;`);
  assert.notEqual(widths[0], widths[1], `widths ${widths}`);
  await closeDocument("large-4000x3000.png");
});

test("the announcement card's full-width action keeps its width and padding while hovered", async () => {
  await app.execute(`
    const card = document.createElement("section");
    card.className = "announce-card news";
    card.id = "probe-card";
    card.style.cssText = "position: fixed; left: 40px; top: 40px; width: 240px; z-index: 1000";
    card.innerHTML = '<button type="button" class="flat announce-action">Go</button>';
    document.body.append(card);`);
  // Its box and the card's padding for it, at rest and under the pointer.
  const WIDTH = `const b = document.querySelector("#probe-card .announce-action"); const r = b.getBoundingClientRect();
    return [r.width, r.height, getComputedStyle(b).padding]`;
  const before = await app.execute(WIDTH);
  const element = await app.session.findElement("#probe-card .announce-action");
  const ref = Object.values(element)[0];
  await app.session.cmd("POST", "/actions", {
    actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [{ type: "pointerMove", duration: 0, origin: { "element-6066-11e4-a52e-4f735466cecf": ref }, x: 0, y: 0 }] }],
  });
  await waitFor(`return document.querySelector("#probe-card .announce-action").matches(":hover")`, [], "the pointer over the button");
  const hovered = await app.execute(WIDTH);
  await app.execute(`document.querySelector("#probe-card .announce-action").focus(); document.querySelector("#probe-card").remove()`);
  await app.session.cmd("DELETE", "/actions");
  assert.ok(before[0] > 150, `full width at rest: ${before}`);
  assert.deepEqual(hovered, before);
});

test("the data worker fetches the SQLite engine and the Parquet reader each for its own kind of file", (t) => {
  const assets = join(dirname(programPath), "ui-dist", "assets");
  if (!existsSync(assets)) return t.skip(`no built interface beside the program (${assets})`);
  const names = readdirSync(assets).filter((n) => n.endsWith(".js"));
  const text = (name) => readFileSync(join(assets, name), "utf8");
  const entry = names.find((n) => n.startsWith("data.worker-"));
  assert.ok(entry, "the data worker is built");
  const staticImports = (name) => [...text(name).matchAll(/(?:from|import)\s*["'`]\.\/([^"'`]+\.js)["'`]/g)].map((m) => m[1]);
  const dynamicImports = (name) => [...text(name).matchAll(/import\(\s*["'`]\.\/([^"'`]+\.js)["'`]\s*\)/g)].map((m) => m[1]);
  /** A chunk with everything it imports before it runs. */
  const closure = (name, seen = new Set()) => {
    if (seen.has(name)) return seen;
    seen.add(name);
    for (const next of staticImports(name)) closure(next, seen);
    return seen;
  };

  assert.deepEqual(staticImports(entry), [], "the worker's entry imports nothing before its first file");
  const loads = dynamicImports(entry).map((name) => [...closure(name)]);
  const sqlite = loads.find((chunks) => chunks.some((n) => text(n).includes("sql-wasm")));
  const parquet = loads.find((chunks) => chunks.some((n) => text(n).includes("PAR1")));
  assert.ok(sqlite && parquet, `both readers are loaded on demand: ${JSON.stringify(loads)}`);
  assert.ok(!sqlite.some((n) => text(n).includes("PAR1")), `a database fetches no Parquet code: ${sqlite}`);
  assert.ok(!parquet.some((n) => text(n).includes("sql-wasm")), `a Parquet file fetches no SQLite code: ${parquet}`);
  for (const chunk of [...sqlite, ...parquet]) {
    assert.ok(!staticImports(chunk).includes(entry), `${chunk} does not import the worker's entry back`);
  }
});

test("a pop-out window draws its title in the interface's typeface, as the main window does", async () => {
  const notes = file("pop-notes.txt");
  writeFileSync(notes, "the notes\n");
  await open(notes);
  // The title's drawn width against the same text measured in the
  // interface's typeface and in a fallback one.
  const TITLE = `const t = arguments[0] ? document.querySelector(".pop .headerbar .title") : document.querySelector(".content > .headerbar .title");
    const s = getComputedStyle(t);
    const c = document.createElement("canvas").getContext("2d");
    const measure = (family) => { c.font = s.fontWeight + " " + s.fontSize + " " + family; return Math.round(c.measureText(t.textContent).width * 10) / 10; };
    const r = document.createRange(); r.selectNodeContents(t);
    return { text: t.textContent, shown: Math.round(r.getBoundingClientRect().width * 10) / 10, inter: measure('"Inter Variable"'), fallback: measure("sans-serif") };`;
  const inMain = await app.execute(TITLE, [false]);
  assert.equal(inMain.shown, inMain.inter, JSON.stringify(inMain));

  const main = await app.session.cmd("GET", "/window");
  const popOut = await app.execute(`const b = [...document.querySelectorAll(".content > .headerbar button")].find((e) => e.getAttribute("aria-label") === "Pop Out"); b?.click(); return !!b;`);
  assert.ok(popOut, "the Pop Out button");
  let pop = null;
  for (let i = 0; i < 100 && !pop; i++) {
    pop = (await app.session.cmd("GET", "/window/handles")).find((h) => h !== main) ?? null;
    if (!pop) await sleep(100);
  }
  assert.ok(pop, "the pop-out window appeared");
  try {
    await app.session.cmd("POST", "/window", { handle: pop });
    await app.ready();
    await waitFor(`return document.querySelector(".pop .headerbar .title")?.textContent === "pop-notes.txt" && document.fonts.status === "loaded"`);
    const inPop = await app.execute(TITLE, [true]);
    assert.notEqual(inPop.inter, inPop.fallback, "the two typefaces tell apart");
    assert.equal(inPop.shown, inPop.inter, JSON.stringify(inPop));
    await app.execute(`[...document.querySelectorAll(".pop button")].find((e) => e.getAttribute("aria-label") === "Move to Main Window").click()`);
  } finally {
    await app.session.cmd("POST", "/window", { handle: main });
  }
  await waitFor(`return document.querySelector(".content > .headerbar .title")?.textContent === "pop-notes.txt"`);
});
