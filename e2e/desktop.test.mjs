// The desktop around the page: files dragged onto a window reach its page as
// drag events (never as a navigation of the web view); the open dialog.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { setTimeout as sleep } from "node:timers/promises";

import { startApp } from "./lib/app.mjs";
import { dragAlong, startDragSource } from "./lib/drag.mjs";

let app;
let source;
let files;
before(async () => {
  app = await startApp();
  files = ["a.txt", "b c.md"].map((name) => join(app.tmpDir, name));
  for (const f of files) writeFileSync(f, "text\n");
  source = await startDragSource(app.display, files);
  await app.execute(`
    window.__drops = [];
    for (const name of ["drag-enter", "drag-over", "drag-drop", "drag-leave"])
      window.__QUILLFERN__.listen(name, (payload) => window.__drops.push([name, payload]));
    return null;
  `);
});
after(async () => {
  await source?.stop();
  await app?.close();
});

async function takeEvents() {
  return app.execute("const d = window.__drops; window.__drops = []; return d;");
}

test("a drop reports enter, over and drop with the paths", async () => {
  const before = await app.execute("return location.href");
  await dragAlong(app.display, source, [
    { x: 700, y: 300 },
    { x: 500, y: 400 },
  ]);
  const events = await takeEvents();
  const names = events.map(([name]) => name);
  assert.equal(names[0], "drag-enter");
  assert.equal(names.at(-1), "drag-drop");
  assert.ok(names.includes("drag-over"), names.join(" "));
  assert.ok(!names.includes("drag-leave"), names.join(" "));
  assert.deepEqual(events[0][1].paths, files);
  const drop = events.at(-1)[1];
  assert.deepEqual(drop.paths, files);
  assert.equal(typeof drop.position.x, "number");
  assert.equal(await app.execute("return location.href"), before);
});

test("dragging out again reports a leave and no drop", async () => {
  await dragAlong(app.display, source, [
    { x: 600, y: 300 },
    { x: source.x, y: source.y },
  ]);
  const names = (await takeEvents()).map(([name]) => name);
  assert.equal(names[0], "drag-enter");
  assert.equal(names.at(-1), "drag-leave");
  assert.ok(!names.includes("drag-drop"), names.join(" "));
});

function xdotool(...args) {
  return execFileSync("xdotool", args, {
    env: { ...process.env, DISPLAY: app.display },
    encoding: "utf8",
  }).trim();
}

async function openDialog() {
  await app.execute(`
    window.__dialog = null;
    window.__QUILLFERN__.invoke("plugin:dialog|open", { options: { multiple: true, directory: false } })
      .then((value) => (window.__dialog = { value }), (error) => (window.__dialog = { error: String(error) }));
    return null;`);
  for (let i = 0; i < 50; i++) {
    try {
      const id = xdotool("search", "--name", "^Open$").split("\n")[0];
      xdotool("windowfocus", "--sync", id);
      return;
    } catch {
      await sleep(100);
    }
  }
  throw new Error("No open dialog appeared");
}

async function dialogAnswer() {
  for (let i = 0; i < 50; i++) {
    const answer = await app.execute("return window.__dialog");
    if (answer) return answer;
    await sleep(100);
  }
  return null;
}

test("the open dialog answers the chosen file, and null when cancelled", async () => {
  await openDialog();
  xdotool("key", "ctrl+l");
  await sleep(300);
  xdotool("type", "--delay", "20", files[1]);
  await sleep(300);
  xdotool("key", "Return");
  assert.deepEqual(await dialogAnswer(), { value: [files[1]] });

  await openDialog();
  xdotool("key", "Escape");
  assert.deepEqual(await dialogAnswer(), { value: null });
});
