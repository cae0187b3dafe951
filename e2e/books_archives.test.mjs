// E-books, FictionBook books, comics and archives in the real program:
// chapters, page turns and progress; a book's script does not run and its
// remote pictures are not fetched; notes and contents of a FictionBook;
// comic pages and spreads; an archive entry opened as a document of its own
// and the failures of locked, truncated and oversized entries.
import assert from "node:assert/strict";
import { copyFileSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { fileURLToPath } from "node:url";

import { strToU8, unzipSync, zipSync } from "fflate";

import { startApp } from "./lib/app.mjs";

const fixtures = join(dirname(fileURLToPath(import.meta.url)), "fixtures/books");
const home = mkdtempSync(join(tmpdir(), "quillfern-books-"));
const file = (name) => join(home, name);
// Screenshots go to QUILLFERN_SHOTS when it is set, to be looked at.
const shot = (name) => join(process.env.QUILLFERN_SHOTS ?? home, name);
for (const name of ["lantern.epub", "lantern.fb2", "sample.zip", "locked.zip", "sample.tgz", "sample.cbz"]) {
  copyFileSync(join(fixtures, name), file(name));
}

// A server on 127.0.0.1 that counts every connection a book might open:
// plain http requests and https attempts alike (the program's own policy
// allows https pictures, so only the book's policy stops those).
const requests = [];
let connections = 0;
const server = createServer((req, res) => {
  requests.push(req.url);
  res.writeHead(200, { "Content-Type": "image/png", "Access-Control-Allow-Origin": "*" });
  res.end();
});
server.on("connection", () => connections++);

/** The pandoc book with a scripted chapter and a picture-format page that both point at the server. */
function guardedBook(port) {
  const entries = unzipSync(readFileSync(file("lantern.epub")));
  const remote = `http://127.0.0.1:${port}`;
  const picture = `https://127.0.0.1:${port}`;
  const text = (name) => new TextDecoder().decode(entries[name]);
  entries["EPUB/text/guarded.xhtml"] = strToU8(`<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml"><head><title>Guarded</title>
<link rel="stylesheet" href="${remote}/style.css"/>
<script>window.top.__bookScript = "inline"; fetch("${remote}/inline-script");</script>
<script src="${remote}/remote-script.js"></script>
<style>body { background-image: url("${remote}/background.png"); }</style></head>
<body onload="window.top.__bookScript = 'onload'"><h1 id="guarded">Guarded chapter</h1>
<p>The picture below lives on another machine.</p>
<img src="${picture}/remote.png" alt="remote" onerror="window.top.__bookScript = 'onerror'"/>
<a href="javascript:window.top.__bookScript = 'link'">a script address</a></body></html>`);
  entries["EPUB/images/plate.svg"] = strToU8(`<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 400 300" onload="window.top.__bookScript = 'svg-onload'">
<script>window.top.__bookScript = "svg"; fetch("${remote}/svg-script");</script>
<rect width="400" height="300" fill="#d9c38a"/><text x="40" y="150" font-size="40">Picture page</text>
<image xlink:href="${picture}/svg-picture.png" x="0" y="0" width="50" height="50"/></svg>`);
  entries["EPUB/content.opf"] = strToU8(
    text("EPUB/content.opf")
      .replace(
        "</manifest>",
        `<item id="guarded" href="text/guarded.xhtml" media-type="application/xhtml+xml" properties="scripted remote-resources"/>
<item id="plate" href="images/plate.svg" media-type="image/svg+xml" properties="scripted"/></manifest>`,
      )
      .replace('<itemref idref="ch001_xhtml" />', '<itemref idref="guarded"/><itemref idref="plate"/><itemref idref="ch001_xhtml" />'),
  );
  entries["EPUB/nav.xhtml"] = strToU8(
    text("EPUB/nav.xhtml").replace(
      '<ol class="toc">',
      '<ol class="toc"><li><a href="text/guarded.xhtml#guarded">Guarded chapter</a></li><li><a href="images/plate.svg">Picture page</a></li>',
    ),
  );
  return zipSync(entries);
}

/** A comic whose second page uses a compression method nothing reads. */
function comicWithBrokenPage() {
  const pages = unzipSync(readFileSync(file("sample.cbz")));
  const zip = zipSync({ "p1.png": pages["page1.png"], "p2.png": pages["page2.png"], "p3.png": pages["page3.png"] }, { level: 0 });
  const dv = new DataView(zip.buffer);
  for (let i = 0; i + 4 <= zip.length; i++) {
    if (dv.getUint32(i, true) === 0x02014b50 && new TextDecoder().decode(zip.subarray(i + 46, i + 52)) === "p2.png") {
      dv.setUint16(i + 10, 12, true);
    }
  }
  return zip;
}

/** A zip whose one entry says it unpacks to 3 GB. */
function bombZip() {
  const zip = zipSync({ "huge.bin": new Uint8Array(1000) });
  const dv = new DataView(zip.buffer);
  for (let i = 0; i + 4 <= zip.length; i++) {
    if (dv.getUint32(i, true) === 0x02014b50) dv.setUint32(i + 24, 3_000_000_000, true);
  }
  return zip;
}

/**
 * Raw deflate data of `length` bytes of "A", written directly: a stored "A",
 * then fixed codes that each copy 258 bytes from one byte back.
 */
function deflatedRun(length) {
  const copies = Math.floor((length - 1) / 258);
  const out = new Uint8Array(12 + Math.ceil((13 * copies) / 8) + 8);
  out.set([0x00, 0x01, 0x00, 0xfe, 0xff, 0x41]);
  let at = 6;
  let held = 0;
  let count = 0;
  const bits = (value, n) => {
    held |= value << count;
    count += n;
    for (; count >= 8; count -= 8, held >>>= 8) out[at++] = held & 255;
  };
  bits(0b011, 3); // final block of fixed codes
  for (let i = 0; i < copies; i++) bits(0b10100011, 13); // length 258 (code 11000101 reversed), distance 1
  bits(0, 7); // end of block
  if (count > 0) out[at++] = held & 255;
  return out.subarray(0, at);
}

/** A zip whose one entry is listed as 10 bytes and unpacks to 300 MB of "A". */
function lyingZip() {
  const data = deflatedRun(300 * 1024 * 1024);
  const zip = zipSync({ "bomb.txt": [new Uint8Array(data.length), { level: 0 }] });
  const dv = new DataView(zip.buffer);
  zip.set(data, 30 + "bomb.txt".length);
  for (const [at, method, size] of [[0, 8, 22], [zip.length - 22 - 46 - "bomb.txt".length, 10, 24]]) {
    dv.setUint16(at + method, 8, true);
    dv.setUint32(at + size, 10, true);
  }
  return zip;
}

/** Every file the program saved into its parts folder so far. */
const savedParts = () => {
  const folder = join(app.tmpDir, "quillfern-parts");
  return existsSync(folder) ? readdirSync(folder, { recursive: true }) : [];
};

let app;
before(async () => {
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  writeFileSync(file("guarded.epub"), guardedBook(server.address().port));
  writeFileSync(file("broken.cbz"), comicWithBrokenPage());
  writeFileSync(file("bomb.zip"), bombZip());
  writeFileSync(file("lying.zip"), lyingZip());
  const tar = readFileSync(file("sample.tgz"));
  const { gunzipSync } = await import("fflate");
  writeFileSync(file("cut.tar"), gunzipSync(tar).subarray(0, 1040));
  app = await startApp();
});
after(async () => {
  await app?.close();
  server.close();
  rmSync(home, { recursive: true, force: true });
});

const waitFor = (script, args = [], what = script, timeoutMs = 30000) =>
  app.waitFor(script, { args, what, timeoutMs });

const open = (path) => app.openDocument(path);

const click = (selector, label) =>
  app.execute(
    `const b = [...document.querySelectorAll(arguments[0])].find((e) => !arguments[1] || e.getAttribute("aria-label") === arguments[1] || e.textContent.trim() === arguments[1]);
     if (!b) return false; b.click(); return true;`,
    [selector, label],
  );
const text = (selector) => app.execute(`return document.querySelector(arguments[0])?.textContent ?? ""`, [selector]);
const FAILURE = ".viewer-message[role=alert] p";
const STATUS = ".statusbar-info";

async function chooseContents(title) {
  assert.ok(await click("header button", "Contents"));
  await waitFor(`return [...document.querySelectorAll(".contents-row")].some((r) => r.textContent.includes(arguments[0]))`, [title]);
  assert.ok(await click(".contents-row", title));
}

test("an EPUB shows its chapters, turns pages and reads 100% at its end", async () => {
  await open(file("lantern.epub"));
  await waitFor(`return document.querySelector(".ebook-progress")?.textContent.endsWith("%")`);
  assert.ok(await click("header button", "Contents"));
  const rows = await waitFor(`const r = [...document.querySelectorAll(".contents-row")].map((e) => e.textContent); return r.length ? r : null`);
  assert.deepEqual(rows, ["Departure", "The Harbour", "Winter Letters"]);
  assert.ok(await click(".contents-row", "The Harbour"));
  await waitFor(`return document.querySelector(".ebook-chapter")?.textContent === "The Harbour"`);
  const before = await text(".ebook-progress");
  assert.ok(await click("header button", "Next page"));
  await waitFor(`return document.querySelector(".ebook-progress")?.textContent !== arguments[0]`, [before], "progress to move");
  await app.screenshot(shot("epub.png"));

  // To the end: the last page reads 100% and Next page is disabled.
  for (let i = 0; i < 80; i++) {
    const disabled = await app.execute(`return document.querySelector('header button[aria-label="Next page"]')?.disabled`);
    if (disabled) break;
    await click("header button", "Next page");
    await sleep(250);
  }
  await waitFor(`return document.querySelector(".ebook-progress")?.textContent === "100%"`);
  assert.equal(await text(".ebook-chapter"), "Winter Letters");
  assert.equal(await app.execute(`return document.querySelector('header button[aria-label="Next page"]').disabled`), true);
});

test("a book's script does not run and its remote pictures are not fetched", async () => {
  await app.execute(`delete window.__bookScript`);
  requests.length = 0;
  connections = 0;
  await open(file("guarded.epub"));
  await waitFor(`return document.querySelector(".ebook-progress")?.textContent.endsWith("%")`);
  await chooseContents("Guarded chapter");
  await waitFor(`return document.querySelector(".ebook-chapter")?.textContent === "Guarded chapter"`);
  await sleep(1500);
  assert.equal(await app.execute(`return window.__bookScript ?? null`), null);
  assert.deepEqual([requests, connections], [[], 0]);
  await chooseContents("Picture page");
  await waitFor(`return document.querySelector(".ebook-chapter")?.textContent === "Picture page"`);
  await sleep(1500);
  assert.equal(await app.execute(`return window.__bookScript ?? null`), null);
  assert.deepEqual([requests, connections], [[], 0]);
});

test("a FictionBook book shows its contents and jumps to a note inside its pane", async () => {
  await open(file("lantern.fb2"));
  await waitFor(`return document.querySelector(".fb2-head h1")?.textContent === "The Lantern Road"`);
  assert.match(await text(STATUS), /1,?6\d\d words/);
  assert.equal(await app.execute(`return document.querySelector(".fb2 img.fb2-picture")?.src.startsWith("data:image/png;base64,")`), true);
  assert.ok(await click("header button", "Contents"));
  const rows = await waitFor(`const r = [...document.querySelectorAll(".contents-row")].map((e) => e.textContent); return r.length ? r : null`);
  assert.deepEqual(rows.slice(-3), ["Departure", "The Harbour", "Winter Letters"]);
  assert.ok(await click(".contents-row", "Winter Letters"));
  assert.ok(await click(".fb2 sup a"));
  await waitFor(
    `const n = document.querySelector(".fb2-notes"); const r = n?.getBoundingClientRect(); return r && r.top < innerHeight && r.bottom > 0`,
    [],
    "the note in view",
  );
  await app.screenshot(shot("fb2.png"));
});

test("a comic turns pages, shows spreads and a page that cannot be extracted", async () => {
  await open(file("sample.cbz"));
  await waitFor(`return document.querySelector(".comic-count")?.textContent === "1 of 10"`);
  assert.match(await text(STATUS), /10 pages/);
  assert.ok(await click("header button", "Next page"));
  await waitFor(`return document.querySelector(".comic-count")?.textContent === "2 of 10"`);
  assert.ok(await click("header button", "Two pages"));
  await waitFor(`return document.querySelector(".comic-count")?.textContent === "2\u20133 of 10"`);
  assert.equal(await app.execute(`return document.querySelectorAll(".comic-page").length`), 2);
  await app.screenshot(shot("comic.png"));
  await app.execute(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "End", bubbles: true, cancelable: true }))`);
  await waitFor(`return document.querySelector(".comic-count")?.textContent === "10 of 10"`);

  await open(file("broken.cbz"));
  await waitFor(`return document.querySelector(".comic-count")?.textContent === "1 of 3"`);
  await click("header button", "Next page");
  const message = await waitFor(`return document.querySelector(".comic-page-failed")?.textContent`);
  assert.match(message, /^Page 2 could not be shown\. .*compression method/);
});

test("an archive lists its folders and opens an entry as a document of its own", async () => {
  await open(file("sample.zip"));
  await waitFor(`return document.querySelector(".archive-footer")?.textContent === "Zip archive. Click a file to open it."`);
  const names = () => app.execute(`return [...document.querySelectorAll(".archive-label")].map((e) => e.textContent)`);
  await waitFor(`return document.querySelectorAll(".archive-label").length > 0`);
  assert.deepEqual(await names(), ["docs"]);
  assert.equal(await app.execute(`return [...document.querySelectorAll(".archive-table th")].map((e) => e.textContent).join()`), "Name,Size");
  assert.match(await text(STATUS), /4 files.*95 bytes unpacked/);
  assert.ok(await click(".archive-entry", "docs"));
  await waitFor(`return document.querySelectorAll(".archive-label").length === 4`);
  assert.deepEqual((await names()).slice(0, 4), ["deep", "chapter 2.txt", "chapter 10.txt", "readme.txt"]);
  await app.screenshot(shot("archive.png"));
  assert.ok(await click(".archive-entry", "readme.txt"));
  await waitFor(`return document.querySelector("header.headerbar .headerbar-title")?.textContent.includes("readme.txt")`);
  await waitFor(`return document.querySelector(".page")?.textContent.includes("Hello from inside the archive.")`);
});

test("an entry that unpacks past its listed size is damaged: the archive's own message, nothing saved", async () => {
  await open(file("lying.zip"));
  await waitFor(`return !!document.querySelector(".archive-entry")`);
  assert.match(await text(STATUS), /1 file10 bytes unpacked$/);
  const before = savedParts();
  const started = Date.now();
  assert.ok(await click(".archive-entry", "bomb.txt"));
  assert.equal(
    await waitFor(`return document.querySelector(".archive-problem")?.textContent`),
    "Could not open bomb.txt. This entry is damaged: it unpacks to more than its listed size.",
  );
  const took = Date.now() - started;
  assert.ok(took < 5000, `refused in ${took} ms`);
  // the archive stays shown, and nothing reached the parts folder
  assert.match(await text("header.headerbar .headerbar-title"), /lying\.zip/);
  assert.deepEqual(savedParts(), before);
});

test("archive failures: a password, a truncated tar, an oversized entry and a compressed tar", async () => {
  await open(file("locked.zip"));
  await waitFor(`return !!document.querySelector(".archive-entry")`);
  assert.ok(await click(".archive-entry", "secret.txt"));
  assert.match(await waitFor(`return document.querySelector(".archive-problem")?.textContent`), /^Could not open secret\.txt\. .*password/);

  await open(file("bomb.zip"));
  await waitFor(`return !!document.querySelector(".archive-entry")`);
  assert.ok(await click(".archive-entry", "huge.bin"));
  assert.match(await waitFor(`return document.querySelector(".archive-problem")?.textContent`), /^Could not open huge\.bin\. .*too large/);

  await open(file("cut.tar"));
  assert.match(await waitFor(`return document.querySelector(arguments[0])?.textContent`, [FAILURE]), /^This archive could not be read\. .*damaged/);

  await open(file("sample.tgz"));
  await waitFor(`return document.querySelector(".archive-footer")?.textContent.startsWith("Compressed tar archive.")`);
  await waitFor(`return [...document.querySelectorAll(".archive-table th")].map((e) => e.textContent).join() === "Name,Size,Modified"`);
});
