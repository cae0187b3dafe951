// Pop-out windows, the command menu and the start screen with its default-apps
// nudge and sheet, in the real program. The registry stand-in keeps its keys
// in registry.json under the data folder, where the test plays the user's
// choice in Settings.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { startApp } from "./lib/app.mjs";

const home = realpathSync(mkdtempSync(join(tmpdir(), "quillfern-menu-")));
const notes = join(home, "notes.txt");
const report = join(home, "report-2024.txt");
writeFileSync(notes, "the notes\n");
writeFileSync(report, "the yearly report\n");

const shots = process.env.QUILLFERN_SHOTS;
const apps = [];
after(async () => {
  for (const app of apps) await app.close().catch((e) => console.error(`cleanup: ${e.message}`));
  rmSync(home, { recursive: true, force: true });
});

async function start(documents, dataHome = join(home, `data-${apps.length}`)) {
  mkdirSync(dataHome, { recursive: true });
  const app = await startApp({ documents, env: { XDG_DATA_HOME: dataHome } });
  apps.push(app);
  return { app, dataHome };
}

const TITLE = `return document.querySelector(".content > .headerbar .title")?.textContent ?? null`;
const CLICK = `const el = [...document.querySelectorAll(arguments[0])].find((e) =>
  (e.getAttribute("aria-label") ?? e.textContent).trim() === arguments[1]);
if (!el) return false; el.click(); return true;`;
const click = (app, selector, name) => app.execute(CLICK, [selector, name]);
const ctrl = (key) =>
  `window.dispatchEvent(new KeyboardEvent("keydown", { key: ${JSON.stringify(key)}, ctrlKey: true, bubbles: true, cancelable: true })); return null;`;
const TYPE = `const input = document.querySelector(arguments[0]);
Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, arguments[1]);
input.dispatchEvent(new Event("input", { bubbles: true })); return null;`;
const KEY = `document.activeElement.dispatchEvent(new KeyboardEvent("keydown", { key: arguments[0], bubbles: true, cancelable: true })); return null;`;

async function handles(app) {
  const main = await app.session.cmd("GET", "/window");
  const all = await app.session.cmd("GET", "/window/handles");
  return { main, others: all.filter((h) => h !== main) };
}

test("a popped-out document leaves the main window and comes back", async () => {
  const { app } = await start([notes]);
  await app.waitFor(TITLE, { ok: (t) => t === "notes.txt", what: "document shown" });
  const { main } = await handles(app);
  assert.equal(await click(app, ".content > .headerbar button", "Pop Out"), true);

  let pop = null;
  for (let i = 0; i < 100 && !pop; i++) {
    pop = (await handles(app)).others[0] ?? null;
    if (!pop) await sleep(100);
  }
  assert.ok(pop, "the pop-out window appeared");
  await app.waitFor(TITLE, { ok: (t) => t === "Quillfern", what: "main window emptied" });
  assert.equal(await app.execute(`return document.querySelectorAll(".sidebar .doc-row").length`), 0);

  await app.session.cmd("POST", "/window", { handle: pop });
  await app.ready();
  const shown = await app.waitFor(
    `return document.querySelector(".pop .page")?.innerText ?? ""`,
    { ok: (t) => t.includes("the notes"), what: "pop-out shows the document" },
  );
  assert.match(shown, /the notes/);
  assert.match(await app.execute(`return window.__QUILLFERN__.label`), /^pop-\d+$/);
  if (shots) await app.screenshot(join(shots, "pop-out.png"));
  assert.equal(await click(app, ".pop button", "Move to Main Window"), true);

  await app.session.cmd("POST", "/window", { handle: main });
  await app.waitFor(TITLE, { ok: (t) => t === "notes.txt", what: "document back in the main window" });
  for (let i = 0; i < 50 && (await handles(app)).others.length; i++) await sleep(100);
  assert.deepEqual((await handles(app)).others, [], "the pop-out window closed");
});

test("the command menu opens a recent file by part of its name", async () => {
  const { app } = await start([notes, report]);
  await app.waitFor(`return document.querySelectorAll(".sidebar .doc-row").length`, {
    ok: (n) => n === 2,
    what: "both documents open",
  });
  assert.equal(await click(app, ".sidebar .doc-close", "Close report-2024.txt"), true);
  await app.waitFor(`return document.querySelectorAll(".sidebar .doc-row").length`, { ok: (n) => n === 1 });

  await app.execute(ctrl("k"));
  await app.waitFor(`return document.activeElement?.classList.contains("command-input")`, {
    what: "menu open with the search field focused",
  });
  await app.execute(TYPE, [".command-input", "yearly"]);
  assert.equal(await app.execute(`return document.querySelector(".command-empty")?.textContent`), "Nothing matches.");
  await app.execute(TYPE, [".command-input", "repo"]);
  const rows = await app.waitFor(
    `return [...document.querySelectorAll(".command-list .row-title")].map((e) => e.textContent)`,
    { ok: (r) => r[0] === "report-2024.txt", what: "recent file listed first" },
  );
  assert.deepEqual(rows, ["report-2024.txt"]);
  if (shots) await app.screenshot(join(shots, "command-menu.png"));
  await app.execute(KEY, ["Enter"]);
  await app.waitFor(TITLE, { ok: (t) => t === "report-2024.txt", what: "recent file opened" });
  assert.equal(await app.execute(`return document.querySelector(".command-menu")`), null);

  // Ctrl+K toggles; Escape closes.
  await app.execute(ctrl("k"));
  await app.waitFor(`return !!document.querySelector(".command-menu")`);
  await app.execute(KEY, ["Escape"]);
  await app.waitFor(`return !document.querySelector(".command-menu")`, { what: "menu closed" });
});

test("an empty window shows the start screen, its nudge and the default-apps sheet", async () => {
  const { app, dataHome } = await start([]);
  // A new installation gets the welcome offer once.
  await app.waitFor(`return document.querySelector(".side-sheet h2")?.textContent`, {
    ok: (t) => t === "Open files with a double-click",
    what: "welcome sheet",
  });
  await app.execute(KEY, ["Escape"]);
  await app.waitFor(`return !document.querySelector(".side-sheet")`, { what: "welcome sheet closed" });
  assert.equal(await app.execute(`return localStorage.getItem("quillfern.defaultsOffered")`), "true");

  const text = await app.waitFor(`return document.querySelector(".dropzone")?.innerText ?? ""`, {
    ok: (t) => t.includes("Configure"),
    what: "start screen with the nudge",
  });
  assert.match(text, /Drop any document/);
  assert.match(text, /Open files here with a double-click/);
  assert.match(text, /\+116 more/);
  if (shots) await app.screenshot(join(shots, "start-screen.png"));

  assert.equal(await click(app, ".dropzone-defaults button", "Configure"), true);
  await app.waitFor(`return document.querySelectorAll(".defaults-group").length`, {
    ok: (n) => n === 24,
    what: "24 type groups",
  });
  assert.equal(await click(app, ".side-sheet-foot button", "Open Settings"), true);
  const status = await app.waitFor(`return document.querySelector(".defaults [role=status]")?.textContent`, {
    what: "settings status",
  });
  assert.equal(status, "Choose Quillfern for each kind of file in Settings, then come back here.");
  if (shots) await app.screenshot(join(shots, "default-apps.png"));

  // The stand-in holds the registration and the Settings address.
  const file = join(dataHome, "com.corvalent.quillfern", "registry.json");
  const store = JSON.parse(readFileSync(file, "utf8"));
  const keys = store.HKEY_CURRENT_USER;
  assert.equal(keys["Software\\RegisteredApplications"].Quillfern, "Software\\Corvalent\\Quillfern\\Capabilities");
  assert.equal(
    keys["Software\\Corvalent\\Quillfern\\Capabilities\\FileAssociations"][".md"],
    "Quillfern.Markdowndocument",
  );
  assert.deepEqual(store.shell.opened, ["ms-settings:defaultapps?registeredAppUser=Quillfern"]);

  // The user picks the program for .md in Settings and comes back.
  keys["Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.md\\UserChoice"] = {
    ProgId: "Quillfern.Markdowndocument",
  };
  writeFileSync(file, JSON.stringify(store));
  await app.execute(`window.dispatchEvent(new Event("focus")); return null;`);
  await app.waitFor(`return document.querySelector(".side-sheet-foot")?.textContent ?? ""`, {
    ok: (t) => t.includes("1 type open in Quillfern"),
    what: "footer counts the chosen type",
  });
  await app.execute(KEY, ["Escape"]);
  await app.waitFor(`return !document.querySelector(".dropzone-defaults") && !!document.querySelector(".dropzone")`, {
    what: "nudge gone once a type is ours",
  });
});
