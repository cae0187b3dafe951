// Fresh starts of the program and of a bare WebKitGTK window, one at a time
// under one display and one WebKitWebDriver, so both sides of a comparison
// are started, driven and timed the same way. Each start gets empty data and
// temporary folders (or a copy of a prepared data folder) and records the
// wall-clock moment its process began.
import { spawnSync } from "node:child_process";
import { chmodSync, cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { setTimeout as sleep } from "node:timers/promises";

import { programPath } from "../../e2e/lib/app.mjs";
import { startDisplay } from "../../e2e/lib/display.mjs";
import { Session, startDriver } from "../../e2e/lib/webdriver.mjs";

const here = dirname(fileURLToPath(import.meta.url));
export const repo = resolve(here, "../..");
export const bareWindow = join(here, "bare_window.py");

/** The median of a list of numbers. */
export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

/** The machine's load averages, as `uptime` shows them. */
export const loadAverage = () => readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(", ");

/**
 * A page script for `executeAsync`: waits until `selector` matches, then
 * answers the wall-clock time of the next frame (`at`), and whether the
 * element was already there when the probe began (`late`), with the page's
 * first contentful paint as wall-clock time (`fcp`, or null).
 */
const PAINTED = `
const [selector, done] = arguments;
// Not yet the page itself: ask again.
if (location.protocol !== "app:") { done({ again: true }); return; }
const toWall = (t) => Date.now() - performance.now() + t;
const fcp = () => {
  const entry = performance.getEntriesByType("paint").find((e) => e.name === "first-contentful-paint");
  return entry ? toWall(entry.startTime) : null;
};
const late = !!document.querySelector(selector);
// The paint entry may come a few frames after the paint.
const answer = () => requestAnimationFrame(() => {
  const at = Date.now();
  let frames = 0;
  const tick = () => {
    const paint = fcp();
    if (paint !== null || frames++ > 10) done({ at, late, fcp: paint });
    else requestAnimationFrame(tick);
  };
  tick();
});
if (late) { answer(); return; }
const seen = new MutationObserver(() => {
  if (!document.querySelector(selector)) return;
  seen.disconnect();
  answer();
});
seen.observe(document, { childList: true, subtree: true, attributes: true });
`;

/** Starts the display and driver; `launch` then starts one program at a time. */
export async function startSideBySide() {
  const display = await startDisplay();
  const root = mkdtempSync(join(tmpdir(), "quillfern-bench-"));
  // Every address the program knows points at a closed port on the loopback.
  const loopback = "http://127.0.0.1:9";
  const settings = join(root, "settings.json");
  writeFileSync(
    settings,
    JSON.stringify({
      site_base: loopback,
      analytics_eu: loopback,
      analytics_us: loopback,
      update_endpoint: `${loopback}/manifest.json`,
    }),
  );
  const env = {
    ...process.env,
    DISPLAY: display.display,
    GDK_BACKEND: "x11",
    NO_AT_BRIDGE: "1",
    QUILLFERN_SETTINGS: settings,
  };
  delete env.WAYLAND_DISPLAY;
  const driver = await startDriver(env);
  let count = 0;

  /**
   * Starts `command` (program and leading arguments) with `args` in fresh
   * folders; `dataFrom` is a data folder to start from. Resolves once the
   * driver has the window.
   */
  async function launch({ command, args = [], dataFrom = null }) {
    const folder = join(root, `start-${count++}`);
    const dataHome = join(folder, "data");
    const tmp = join(folder, "tmp");
    mkdirSync(tmp, { recursive: true });
    if (dataFrom) cpSync(dataFrom, dataHome, { recursive: true });
    else mkdirSync(dataHome, { recursive: true });
    const startFile = join(folder, "started");
    const wrapper = join(folder, "start");
    // bash's clock variable needs no extra process between the stamp and exec.
    const quoted = command.map((part) => `"${part}"`).join(" ");
    writeFileSync(
      wrapper,
      `#!/bin/bash\nexport XDG_DATA_HOME="${dataHome}" TMPDIR="${tmp}"\n` +
        `echo "$EPOCHREALTIME" > "${startFile}"\nexec ${quoted} "$@"\n`,
    );
    chmodSync(wrapper, 0o755);
    const session = await Session.create(driver.base, {
      alwaysMatch: {
        // Scripts run at once, not after the page's load: the probe must be
        // in place before the page paints.
        pageLoadStrategy: "none",
        "webkitgtk:browserOptions": { binary: wrapper, args: ["--automation", ...args] },
      },
    });
    await session.setTimeouts({ script: 120000 });
    const startedAt = Number(readFileSync(startFile, "utf8").trim().replace(",", ".")) * 1000;
    return {
      session,
      dataHome,
      startedAt,
      /** Milliseconds from the process start until `selector` was painted. */
      async painted(selector) {
        let seen = { again: true };
        const end = Date.now() + 180_000;
        while (seen.again) {
          if (Date.now() > end) throw new Error(`${selector} was not painted within 3 minutes`);
          try {
            seen = await session.executeAsync(PAINTED, [selector]);
          } catch {
            // between documents, or the script's time ran out
          }
          if (seen.again) await sleep(5);
        }
        return { ms: seen.at - startedAt, late: seen.late, fcpMs: seen.fcp === null ? null : seen.fcp - startedAt };
      },
      async close() {
        try {
          await session.delete();
        } catch {
          // already ended
        }
        // Its web processes may still be writing into the folder.
        for (let attempt = 0; attempt < 20; attempt++) {
          try {
            rmSync(folder, { recursive: true, force: true });
            return;
          } catch {
            await sleep(250);
          }
        }
      },
    };
  }

  return {
    launch,
    program: () => [programPath],
    bare: () => ["/usr/bin/python3", bareWindow],
    root,
    async stop() {
      await driver.stop();
      await display.stop();
      rmSync(root, { recursive: true, force: true });
    },
  };
}

/** True when `command` runs (for tools the benchmarks need). */
export const hasCommand = (command) => spawnSync("sh", ["-c", `command -v ${command}`]).status === 0;
