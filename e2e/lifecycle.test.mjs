// How the program ends: quit_app, the last window closing, start-up failure;
// pop-out windows and answers that arrive after their window closed.
import assert from "node:assert/strict";
import { spawnSync, execFileSync } from "node:child_process";
import { closeSync, constants, mkdtempSync, openSync, rmSync, writeSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { test } from "node:test";

import { programPath, startApp } from "./lib/app.mjs";

const POP = {
  label: "pop-1700000000000",
  url: "index.html",
  title: "Pop",
  width: 640,
  height: 520,
  minWidth: 360,
  minHeight: 260,
};

// Closes the calling window after the driver has had the script's result.
const CLOSE_SOON = `setTimeout(() => window.__QUILLFERN__.invoke("plugin:window|close"), 100); return null;`;

async function windowHandles(app) {
  const main = await app.session.cmd("GET", "/window");
  const all = await app.session.cmd("GET", "/window/handles");
  return { main, others: all.filter((h) => h !== main) };
}

async function switchToPopOut(app) {
  for (let i = 0; i < 50; i++) {
    const { others } = await windowHandles(app);
    if (others.length) {
      await app.session.cmd("POST", "/window", { handle: others[0] });
      await app.ready();
      return;
    }
    await sleep(100);
  }
  throw new Error("The pop-out window did not appear");
}

test("an answer for a closed window does no harm, and quit_app exits with 0", async () => {
  const app = await startApp();
  try {
    assert.deepEqual(await app.invoke("plugin:webview|create_webview_window", { options: POP }), {
      ok: true,
      value: null,
    });
    assert.deepEqual(
      await app.invoke("plugin:webview|create_webview_window", { options: POP }),
      { ok: false, error: `a window with label \`${POP.label}\` already exists` },
    );
    const { main } = await windowHandles(app);
    await switchToPopOut(app);
    assert.equal(await app.execute("return window.__QUILLFERN__.label"), POP.label);

    // A read that waits on a pipe until the test writes to it and lets go:
    // the test holds the pipe open for writing (and reading, so it never blocks).
    const fifo = join(app.tmpDir, "slow.fifo");
    execFileSync("mkfifo", [fifo]);
    const pipe = openSync(fifo, constants.O_RDWR);
    await app.execute(
      `window.__slow = window.__QUILLFERN__.invoke("read_text", { path: arguments[0] }); return null;`,
      [fifo],
    );
    await sleep(300);
    assert.equal(
      await app.executeAsync(
        `const done = arguments[0]; window.__slow.then(() => done("answered"), () => done("failed"));
         setTimeout(() => done("waiting"), 300);`,
      ),
      "waiting",
    );
    await app.execute(CLOSE_SOON);
    await app.session.cmd("POST", "/window", { handle: main });
    await sleep(500);
    writeSync(pipe, "late answer\n");
    closeSync(pipe);
    await sleep(500);

    assert.equal(app.exitCode(), null, "the program is still running");
    const start = await app.invoke("dev_start");
    assert.equal(start.ok, true);

    // The answer may not arrive before the process ends.
    await app.execute(`setTimeout(() => window.__QUILLFERN__.invoke("quit_app"), 100); return null;`);
    assert.equal(await app.waitForExit(), 0);
  } finally {
    await app.close();
  }
});

test("closing the main window leaves a pop-out running; its close exits with 0", async () => {
  const app = await startApp();
  try {
    await app.invoke("plugin:webview|create_webview_window", { options: POP });
    await switchToPopOut(app);
    await app.invoke("plugin:window|close", { label: "main" });
    await sleep(1500);
    assert.equal(app.exitCode(), null, "the program is still running");
    assert.deepEqual(await app.invoke("plugin:window|title"), { ok: true, value: "Pop" });
    await app.execute(CLOSE_SOON);
    assert.equal(await app.waitForExit(), 0);
  } finally {
    await app.close();
  }
});

test("without a display the program fails to start with exit code 101", () => {
  const root = mkdtempSync(join(tmpdir(), "quillfern-e2e-"));
  try {
    const env = { ...process.env, XDG_DATA_HOME: root, TMPDIR: root };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const run = spawnSync(programPath, [], { env, encoding: "utf8", timeout: 20000 });
    assert.equal(run.status, 101);
    assert.match(run.stderr, /display/i);
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});
