// Text and media viewers, the status bar and the sidebar in the real
// program: counts of a log, a sound that keeps its place, filter and pins.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { startApp } from "./lib/app.mjs";
import { makeWav } from "./lib/document_fixtures.mjs";

/** A mono 16-bit PCM WAV file holding a quiet tone. */
function wav(seconds, rate = 8000) {
  const samples = Buffer.alloc(seconds * rate * 2);
  for (let i = 0; i < seconds * rate; i++) {
    samples.writeInt16LE(Math.round(3000 * Math.sin((2 * Math.PI * 440 * i) / rate)), 2 * i);
  }
  return makeWav(samples, { rate, bits: 16 });
}

const home = mkdtempSync(join(tmpdir(), "quillfern-text-media-"));
const dataHome = join(home, "data");
const docs = join(home, "docs");
mkdirSync(dataHome);
mkdirSync(docs);
const LOG = "INFO service started\nWARN disk almost full\nINFO don't panic\n";
const files = {
  log: join(docs, "server.log"),
  notes: join(docs, "notes.txt"),
  song: join(docs, "tone.wav"),
};
writeFileSync(files.log, LOG);
writeFileSync(files.notes, "Pinned notes.\n");
writeFileSync(files.song, wav(8));

const shots = process.env.QUILLFERN_SHOTS;
const start = (documents = []) => startApp({ documents, env: { XDG_DATA_HOME: dataHome } });
let app;
before(async () => {
  app = await start([files.log, files.notes, files.song]);
});
after(async () => {
  await app?.close();
  rmSync(home, { recursive: true, force: true });
});

/** Polls a page script until it answers something truthy. */
const waitFor = (script, args = [], what = script, timeoutMs = 15000) =>
  app.waitFor(script, { args, what, timeoutMs });

const ROWS = `return [...document.querySelectorAll(".sidebar .doc-row .row-title")].map((n) => n.textContent);`;
const rowScript = (body) => `
  const row = [...document.querySelectorAll(".sidebar .doc-row")]
    .find((li) => li.querySelector(".row-title").textContent === arguments[0]);
  if (!row) return false;
  ${body}`;
const clickRow = (name) => app.execute(rowScript(`row.querySelector(".row").click(); return true;`), [name]);

/** Opens a row's context menu and picks an entry. */
async function menuPick(name, entry) {
  await app.execute(
    rowScript(`
      const r = row.getBoundingClientRect();
      row.dispatchEvent(new MouseEvent("contextmenu", {
        bubbles: true, cancelable: true, clientX: r.left + 10, clientY: r.top + 5, button: 2 }));
      return true;`),
    [name],
  );
  await waitFor(
    `const item = [...document.querySelectorAll("[role=menuitem]")]
       .find((n) => n.textContent.trim() === arguments[0]);
     if (!item) return false;
     item.click();
     return true;`,
    [entry],
    `menu entry ${entry}`,
  );
}

test("a log file shows as plain text with its counts in the status bar", async () => {
  await waitFor(`return document.querySelector(".headerbar .title")?.textContent === "server.log"`);
  const text = await waitFor(`return document.querySelector("pre.plain > code")?.textContent`);
  assert.equal(text, LOG);
  const info = await waitFor(
    `const items = [...document.querySelectorAll(".statusbar-info > span")].map((n) => n.textContent);
     return items.includes("3 lines") && items`,
    [],
    "the counts",
  );
  assert.deepEqual(info.slice(0, 2), ["Plain text (LOG)", `${LOG.length} bytes`]);
  assert.match(info[2], /^Modified /);
  assert.deepEqual(info.slice(-2), ["10 words", "3 lines"]);
  if (shots) await app.screenshot(join(shots, "text.png"));
});

test("the sidebar filter narrows the list by name and Escape clears it", async () => {
  assert.deepEqual(await app.execute(ROWS), ["server.log", "notes.txt", "tone.wav"]);
  const field = await app.session.findElement(".sidebar-filter input");
  const id = Object.values(field)[0];
  await app.session.cmd("POST", `/element/${id}/value`, { text: "NOTE" });
  await waitFor(`${ROWS.replace("return", "const r =")} return r.length === 1 && r[0] === "notes.txt"`);
  await app.session.cmd("POST", `/element/${id}/value`, { text: "zz" });
  await waitFor(`return document.querySelector(".sidebar-empty")?.textContent === "No open files match."`);
  await app.session.cmd("POST", `/element/${id}/value`, { text: "\uE00C" }); // Escape
  await waitFor(`${ROWS.replace("return", "const r =")} return r.length === 3`);
});

const AUDIO = `return document.querySelector(".audio-card audio")`;
const audioState = `
  const a = document.querySelector(".audio-card audio");
  return a && { ready: a.readyState, time: a.currentTime, duration: a.duration, error: a.error && a.error.code };`;

async function audioWithMetadata() {
  return waitFor(
    `const a = document.querySelector(".audio-card audio");
     const failed = document.querySelector("[role=alert]");
     if (failed) return { failed: failed.textContent };
     return a && a.readyState >= 1 && { time: a.currentTime, duration: a.duration };`,
    [],
    "the sound's metadata",
  );
}

test("a sound plays and seeks, keeps its place while open, and starts over once closed", async () => {
  await clickRow("tone.wav");
  const first = await audioWithMetadata();
  assert.equal(first.failed, undefined, `the sound did not load: ${first.failed}`);
  assert.ok(Math.abs(first.duration - 8) < 0.1, `duration ${first.duration}`);
  // Played from the host's http server: the web view cannot stream its own schemes.
  const source = await app.execute(`return document.querySelector(".audio-card audio").currentSrc`);
  assert.ok(source.startsWith("http://127.0.0.1:"), source);
  const address = new URL(source);
  assert.ok(address.pathname.endsWith("/" + encodeURIComponent(files.song)), source);
  assert.match(address.search, /^\?v=\d+$/);
  await waitFor(`return document.querySelector(".audio-meta")?.textContent === "WAV · 0:08"`);

  // Play, then seek: the seek is remembered for this document.
  const played = await app.executeAsync(`
    const done = arguments[arguments.length - 1];
    const a = document.querySelector(".audio-card audio");
    a.play().then(() => done("playing"), (e) => done(String(e)));`);
  assert.equal(played, "playing");
  await app.executeAsync(`
    const done = arguments[arguments.length - 1];
    const a = document.querySelector(".audio-card audio");
    a.addEventListener("seeked", () => { a.pause(); done(); }, { once: true });
    a.currentTime = 5;`);
  if (shots) await app.screenshot(join(shots, "audio.png"));

  // Away to another document and back: the position is kept.
  await clickRow("notes.txt");
  await waitFor(`return !document.querySelector(".audio-card")`);
  await clickRow("tone.wav");
  const back = await audioWithMetadata();
  await waitFor(`const a = document.querySelector(".audio-card audio"); return a && a.currentTime >= 4.9`, [], "the kept position");
  assert.ok(back.duration > 7.9);

  // Closed and opened again: it starts from the beginning.
  await app.execute(`document.querySelector('[aria-label="Close tone.wav"]').click()`);
  await waitFor(`${ROWS.replace("return", "const r =")} return !r.includes("tone.wav")`);
  const sent = await app.invoke("plugin:event|emit_to", {
    target: "main",
    event: "open-paths",
    payload: [files.song],
  });
  assert.equal(sent.ok, true, sent.error);
  await waitFor(AUDIO, [], "the reopened sound");
  const again = await audioWithMetadata();
  assert.equal(again.time, 0);
  assert.ok((await app.execute(audioState)).time < 1);
});

test("a pinned document is still pinned after a restart", async () => {
  await menuPick("notes.txt", "Pin");
  await waitFor(
    `const label = [...document.querySelectorAll(".sidebar .section-label")].map((n) => n.textContent.trim());
     return label[0] === "Pinned" && label[1] === "Other files";`,
    [],
    "the Pinned section",
  );
  const pinnedFirst = `return document.querySelector(".sidebar nav ul .row-title")?.textContent`;
  assert.equal(await app.execute(pinnedFirst), "notes.txt");
  await app.close();

  app = await start();
  await waitFor(`return document.querySelector(".sidebar .section-label")?.textContent.trim() === "Pinned"`);
  assert.equal(await app.execute(pinnedFirst), "notes.txt");
  // The first restored pin is the document shown.
  await waitFor(`return document.querySelector(".headerbar .title")?.textContent === "notes.txt"`);
  assert.deepEqual((await app.execute(ROWS)).sort(), ["notes.txt", "server.log", "tone.wav"]);
  if (shots) await app.screenshot(join(shots, "pinned.png"));
});

// [file, bytes, what the pane shows]
const TEXT_FILES = [
  ["bom.txt", Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from("Grüße aus Köln\n")]), { text: "Grüße aus Köln\n" }],
  ["bad.txt", Buffer.from([0x61, 0xff, 0x62, 0x0a]), { text: "a\uFFFDb\n" }],
  ["binary.txt", Buffer.from("ab\0cd"), { message: "This file does not look like text." }],
  ["huge.log", Buffer.alloc(50 * 1024 * 1024 + 1, 0x61), { message: "This file is too big to show as text. The limit is 50 MB." }],
];

test("texts are decoded as UTF-8 without their mark; binary and oversized files get the fixed messages", async () => {
  for (const [name, bytes, shows] of TEXT_FILES) {
    const path = join(docs, name);
    writeFileSync(path, bytes);
    await app.openDocument(path);
    if (shows.text) {
      await waitFor(
        `return document.querySelector("pre.plain > code")?.textContent === arguments[0]`,
        [shows.text],
        `the text of ${name}`,
      );
    } else {
      await waitFor(`return document.body.innerText.includes(arguments[0])`, [shows.message], `the message for ${name}`);
    }
  }
});
