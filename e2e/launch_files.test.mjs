// Documents named on the command line reach the interface once, in order:
// options, folders and missing paths are skipped, relative paths made absolute.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, relative } from "node:path";
import { after, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { startApp } from "./lib/app.mjs";

const home = realpathSync(mkdtempSync(join(tmpdir(), "quillfern-launch-")));
const first = join(home, "first.txt");
const second = join(home, "second.md");
writeFileSync(first, "one\n");
writeFileSync(second, "# two\n");
mkdirSync(join(home, "folder"));

let app;
after(async () => {
  await app?.close();
  rmSync(home, { recursive: true, force: true });
});

// Made absolute against the working folder, ".." resolved by text.
const secondTyped = relative(process.cwd(), second);
const secondKept = second;

const SESSION = "return localStorage.getItem('quillfern.session')";

test("two files among an option, a folder and a missing path open once, in order", async () => {
  app = await startApp({
    documents: [
      first,
      "--no-such-option",
      join(home, "folder"),
      // Relative to the working folder the program starts in (this one).
      secondTyped,
      // Last, so that a failure to open it would stay on the banner.
      join(home, "missing.txt"),
    ],
  });

  let paths = [];
  for (let i = 0; i < 150 && paths.length < 2; i++) {
    const text = await app.execute(SESSION);
    paths = text ? JSON.parse(text).paths : [];
    if (paths.length < 2) await sleep(100);
  }
  assert.ok(secondTyped.startsWith(".."), "the second path climbs out of the working folder");
  assert.deepEqual(paths, [first, secondKept]);
  // Skipped arguments never reach the interface, so it reports no failure.
  const shown = await app.execute("return document.body.innerText");
  for (const text of ["Could not open the file", "That is a folder", "missing.txt"]) {
    assert.ok(!shown.includes(text), `the window shows "${text}"`);
  }

  // The interface has taken the list; nothing is handed over twice.
  assert.deepEqual(await app.invoke("take_opened_files"), { ok: true, value: [] });
  const text = await app.execute(SESSION);
  assert.deepEqual(JSON.parse(text).paths, [first, secondKept]);
});
