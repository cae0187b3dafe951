// The main road in the real program: documents from the command line, two
// panes, a change on disk, a kind no viewer claims, and the saved session.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, realpathSync, rmSync, utimesSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { startApp } from "./lib/app.mjs";

const home = realpathSync(mkdtempSync(join(tmpdir(), "quillfern-road-")));
const dataHome = join(home, "data");
mkdirSync(dataHome);
const notes = join(home, "notes.txt");
const blob = join(home, "tool.qqx");
const long = join(home, "long.log");
writeFileSync(notes, "first version\n");
writeFileSync(blob, Buffer.from([0x7f, 0x45, 0x4c, 0x46, 0, 0, 1, 2, 3]));
writeFileSync(long, Array.from({ length: 400 }, (_, i) => `line ${i + 1}`).join("\n"));

const shots = process.env.QUILLFERN_SHOTS;
const start = (documents = []) => startApp({ documents, env: { XDG_DATA_HOME: dataHome } });
const apps = [];
const closeQuietly = (app) => app.close().catch((error) => console.error(`cleanup: ${error.message}`));
after(async () => {
  for (const app of apps) await closeQuietly(app);
  rmSync(home, { recursive: true, force: true });
});

/** Polls a script in the page until `ok` accepts its answer. */
const waitFor = (app, script, ok, what, timeoutMs = 10000) =>
  app.waitFor(script, { ok, what, timeoutMs });

const PANES = `return [...document.querySelectorAll(".pane")].map((p) => ({
  active: p.classList.contains("active"),
  title: p.querySelector(".pane-title")?.textContent ?? null,
  text: p.querySelector(".page")?.innerText ?? "",
}));`;
const TITLE = `return document.querySelector(".content > .headerbar .title")?.textContent`;
const SESSION = `return JSON.parse(localStorage.getItem("quillfern.session") ?? "null")`;
const ctrl = (key) =>
  `window.dispatchEvent(new KeyboardEvent("keydown", { key: ${JSON.stringify(key)}, ctrlKey: true, bubbles: true, cancelable: true }))`;

test("two documents from the command line, split, reload on change, unknown kind", async () => {
  const app = await start([notes, blob]);
  apps.push(app);

  const session = await waitFor(app, SESSION, (s) => s?.paths?.length === 2, "both documents open");
  assert.deepEqual(session.paths, [notes, blob]);
  assert.equal(await waitFor(app, TITLE, (t) => t === "notes.txt", "first document shown"), "notes.txt");
  await waitFor(app, PANES, (p) => p[0]?.text.includes("first version"), "text shown");
  const rows = await app.execute(`return [...document.querySelectorAll(".sidebar .doc-row .row-title")].map((e) => e.textContent)`);
  assert.deepEqual(rows, ["notes.txt", "tool.qqx"]);

  await app.execute(ctrl("\\"));
  const split = await waitFor(app, PANES, (p) => p.length === 2 && p[1].text.includes("Can't show"), "split");
  assert.deepEqual(
    split.map((p) => [p.title, p.active]),
    [
      ["notes.txt", false],
      ["tool.qqx", true],
    ],
  );
  assert.match(split[1].text, /Quillfern does not know how to show \.qqx files yet\./);
  assert.match(split[1].text, /Open in default app/);
  if (shots) await app.screenshot(join(shots, "main-road-split.png"));

  // Changed on disk: the pane reloads within its 2-second interval.
  writeFileSync(notes, "second version\n");
  const later = new Date(Date.now() + 60000);
  utimesSync(notes, later, later);
  const started = Date.now();
  await waitFor(app, PANES, (p) => p[0]?.text.includes("second version"), "reloaded", 4000);
  assert.ok(Date.now() - started < 4000);

  // Back to one pane: the focused one stays.
  await app.execute(ctrl("\\"));
  await waitFor(app, PANES, (p) => p.length === 1 && p[0].text.includes("Can't show"), "joined");
  if (shots) await app.screenshot(join(shots, "main-road-unknown.png"));

  // Changed while only the sidebar lists it: marked, then reloaded when shown.
  writeFileSync(notes, "third version\n");
  const latest = new Date(Date.now() + 120000);
  utimesSync(notes, latest, latest);
  const MARKS = `return [...document.querySelectorAll(".sidebar .doc-row")]
    .filter((r) => r.querySelector(".row-changed")).map((r) => r.querySelector(".row-title").textContent)`;
  await waitFor(app, MARKS, (m) => m.length === 1 && m[0] === "notes.txt", "changed mark", 8000);
  await app.execute(`[...document.querySelectorAll(".sidebar .doc-row .row")][0].click()`);
  await waitFor(app, PANES, (p) => p[0]?.text.includes("third version"), "reloaded when shown");
  assert.deepEqual(await app.execute(MARKS), []);
  apps.pop();
  await closeQuietly(app);
});

test("a restart restores the saved session", async () => {
  const app = await start();
  apps.push(app);
  await waitFor(app, TITLE, (t) => t === "notes.txt", "restored document shown");
  const rows = await app.execute(`return [...document.querySelectorAll(".sidebar .doc-row .row-title")].map((e) => e.textContent)`);
  assert.deepEqual(rows, ["notes.txt", "tool.qqx"]);
  await waitFor(app, PANES, (p) => p[0]?.text.includes("third version"), "restored text");
  const alert = await app.execute(`return document.querySelector("[role=alert]")?.textContent ?? null`);
  assert.equal(alert, null);
  if (shots) await app.screenshot(join(shots, "main-road-restored.png"));

  // A reading position survives showing another document in the pane.
  const opened = await app.invoke("plugin:event|emit_to", { target: "main", event: "open-paths", payload: [long] });
  assert.equal(opened.ok, true);
  // Blocks out of sight are not in the page's innerText: its whole text is.
  const LONG_SHOWN = `return document.querySelector(".pane .page")?.textContent.includes("line 400") ?? false`;
  await waitFor(app, LONG_SHOWN, Boolean, "long document shown");
  const PAGE = `return document.querySelector(".pane .page").scrollTop`;
  await app.execute(`const page = document.querySelector(".pane .page"); page.scrollTop = 1500; page.dispatchEvent(new Event("scroll"));`);
  const row = (name) => `[...document.querySelectorAll(".sidebar .doc-row .row")].find((r) => r.textContent.includes(${JSON.stringify(name)})).click()`;
  await app.execute(row("notes.txt"));
  await waitFor(app, PANES, (p) => p[0]?.text.includes("third version"), "back to notes");
  assert.equal(await app.execute(PAGE), 0);
  await app.execute(row("long.log"));
  await waitFor(app, LONG_SHOWN, Boolean, "long document again");
  await waitFor(app, PAGE, (top) => top === 1500, "reading position restored", 3000);
});
