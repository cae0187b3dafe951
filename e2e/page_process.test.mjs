// A window whose page process dies loads its page again, restoring its
// documents; a page that keeps dying gets a plain page that offers a reload.
import assert from "node:assert/strict";
import { readdirSync, readFileSync, rmSync, writeFileSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { execFileSync } from "node:child_process";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { startApp } from "./lib/app.mjs";

const home = mkdtempSync(join(tmpdir(), "quillfern-page-process-"));
const doc = join(home, "survivor.txt");
writeFileSync(doc, "Still here after the crash.\n");

/** Pids of the page processes that run on this app's display. */
function pageProcesses(display) {
  const pids = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const comm = readFileSync(`/proc/${name}/comm`, "utf8").trim();
      if (comm !== "WebKitWebProces") continue;
      const env = readFileSync(`/proc/${name}/environ`, "utf8").split("\0");
      if (env.includes(`DISPLAY=${display}`)) pids.push(Number(name));
    } catch {
      // gone meanwhile
    }
  }
  return pids;
}

const TICKS = 100; // clock ticks a second on Linux

/** Seconds since a process started. */
function age(pid) {
  const uptime = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return uptime - Number(fields[19]) / TICKS;
}

/**
 * Kills the page processes once they have run a while: one killed while it
 * is still being started makes the web view library abort the program.
 */
async function killPage(app) {
  await sleep(300);
  let old = pageProcesses(app.display);
  while (old.some((pid) => age(pid) < 2)) {
    await sleep(200);
    old = pageProcesses(app.display);
  }
  assert.ok(old.length > 0, "a page process runs");
  for (const pid of old) process.kill(pid, "SIGKILL");
  return old;
}

async function waitForNewProcess(app, old, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const now = pageProcesses(app.display).filter((p) => !old.includes(p));
    if (now.length) return now;
    await sleep(100);
  }
  throw new Error(`no new page process started; the program wrote: ${app.output().slice(-1500)}`);
}

// The automation session ends with the page process, so after a crash the
// window is read from outside: its title, which the interface sets to the
// focused document's name once it has restored the session.
function windowTitles(display) {
  try {
    const ids = execFileSync("xdotool", ["search", "--onlyvisible", "--name", "."], {
      env: { ...process.env, DISPLAY: display },
      encoding: "utf8",
    }).split("\n").filter(Boolean);
    return ids.map((id) =>
      execFileSync("xdotool", ["getwindowname", id], { env: { ...process.env, DISPLAY: display }, encoding: "utf8" }).trim(),
    );
  } catch {
    return [];
  }
}

async function waitForTitle(display, title, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (windowTitles(display).includes(title)) return;
    await sleep(100);
  }
  throw new Error(`no window titled ${title} (seen: ${windowTitles(display).join(", ")})`);
}

const MARK = "page about to die";
const NAME = "survivor.txt";

let app;
before(async () => {
  app = await startApp({ documents: [doc] });
});
after(async () => {
  await app?.close();
  rmSync(home, { recursive: true, force: true });
});

test("a dead page reloads and restores its documents; one that keeps dying gets a plain page with Reload", async () => {
  await app.waitFor(`return document.body.innerText.includes("Still here after the crash.")`, { what: "the document" });
  await waitForTitle(app.display, NAME);
  const crash = async () => {
    const set = await app.invoke("plugin:window|set_title", { value: MARK }).catch(() => null);
    if (set && !set.ok) throw new Error(set.error);
    await waitForNewProcess(app, await killPage(app));
  };

  // Through the bridge the title is marked; only a restored interface names the document again.
  await crash();
  await waitForTitle(app.display, NAME);
  assert.match(app.output(), /The page of window main crashed; loading it again\./);

  // Two more reloads are allowed within the minute; the fourth crash gets the plain page.
  const env = { ...process.env, DISPLAY: app.display };
  for (let i = 0; i < 3; i++) {
    await waitForNewProcess(app, await killPage(app));
    if (i < 2) await waitForTitle(app.display, NAME);
  }
  const end = Date.now() + 10000;
  while (!/it is not loaded again until the user asks/.test(app.output()) && Date.now() < end) await sleep(100);
  assert.match(app.output(), /The page of window main crashed again; it is not loaded again until the user asks\./);

  // The plain page's only control is Reload: Tab reaches it, Return follows it.
  let id;
  for (let i = 0; i < 50 && !id; i++, await sleep(100)) {
    try {
      id = execFileSync("xdotool", ["search", "--onlyvisible", "--name", NAME], { env, encoding: "utf8" }).split("\n")[0];
    } catch {
      // not mapped yet
    }
  }
  assert.ok(id, "the window is there");
  execFileSync("xdotool", ["windowfocus", "--sync", id], { env });
  execFileSync("xdotool", ["set_window", "--name", MARK, id], { env });
  await sleep(1500); // the plain page draws
  if (process.env.QUILLFERN_SHOTS) execFileSync("import", ["-window", "root", join(process.env.QUILLFERN_SHOTS, "stopped-page.png")], { env });
  execFileSync("xdotool", ["key", "Tab", "Return"], { env });
  await waitForTitle(app.display, NAME);
});
