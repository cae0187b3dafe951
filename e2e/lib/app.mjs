// Starts the real program under Xvfb through WebKitWebDriver, each app with
// fresh XDG_DATA_HOME and TMPDIR folders, and drives its main window.
//
//   const app = await startApp({ documents: ["/tmp/a.txt"] });
//   const answer = await app.invoke("dev_start");   // { ok, value } or { ok, error }
//   await app.screenshot("/tmp/shot.png");
//   await app.close();
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { setTimeout as sleep } from "node:timers/promises";

import { startDisplay } from "./display.mjs";
import { Session, startDriver } from "./webdriver.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

/** The program under test: $QUILLFERN_BIN, else build/quillfern. */
export const programPath = process.env.QUILLFERN_BIN
  ? resolve(process.env.QUILLFERN_BIN)
  : join(repo, "build", "quillfern");

/**
 * Calls a command through the page's bridge. Resolves to {ok: true, value}
 * or {ok: false, error} (the failure text).
 */
/** Answers after the next frame and the tasks queued before it. */
const AFTER_FRAME = `
const done = arguments[arguments.length - 1];
requestAnimationFrame(() => setTimeout(() => done(true), 0));
`;

const INVOKE = `
const [cmd, args, done] = arguments;
const bridge = window.__QUILLFERN__;
if (!bridge) { done({ ok: false, error: "no bridge" }); return; }
bridge.invoke(cmd, args).then(
  (value) => done({ ok: true, value }),
  (error) => done({ ok: false, error: String(error) }));
`;

/**
 * @param {object} [options]
 * @param {string[]} [options.documents] paths passed on the command line
 * @param {Record<string,string>} [options.env] extra environment
 * @param {boolean} [options.usageStats] leave usage statistics as a new
 *   installation has them (else they start answered and off)
 */
export async function startApp({ documents = [], env = {}, usageStats = false } = {}) {
  if (!existsSync(programPath)) throw new Error(`No program at ${programPath}; build it first`);
  const root = mkdtempSync(join(tmpdir(), "quillfern-e2e-"));
  const dataHome = join(root, "data");
  const tmpDir = join(root, "tmp");
  mkdirSync(dataHome, { recursive: true });
  mkdirSync(tmpDir, { recursive: true });
  // Usage statistics answered and off unless the test asks for them: no
  // notice over the panes and nothing sent.
  if (!usageStats) {
    const appData = join(env.XDG_DATA_HOME ?? dataHome, "com.corvalent.quillfern");
    const state = join(appData, "telemetry.json");
    if (!existsSync(state)) {
      mkdirSync(appData, { recursive: true });
      const off = { id: null, on: false, notice_seen: true, existing: false, opened_on: null };
      writeFileSync(state, JSON.stringify(off, null, 2));
    }
  }

  // No test reaches the network: every web address the program knows points
  // at a closed port on the loopback unless the test's own settings file
  // (QUILLFERN_SETTINGS) names another.
  const loopback = "http://127.0.0.1:9";
  const settings = {
    site_base: loopback,
    analytics_eu: loopback,
    analytics_us: loopback,
    update_endpoint: `${loopback}/manifest.json`,
  };
  if (env.QUILLFERN_SETTINGS) Object.assign(settings, JSON.parse(readFileSync(env.QUILLFERN_SETTINGS, "utf8")));
  const settingsFile = join(root, "settings.json");
  writeFileSync(settingsFile, JSON.stringify(settings));
  env = { ...env, QUILLFERN_SETTINGS: settingsFile };

  // The driver starts the program itself; this wrapper records its exit code.
  const exitFile = join(root, "exit-code");
  const wrapper = join(root, "quillfern-under-test");
  writeFileSync(
    wrapper,
    `#!/bin/sh\n"${programPath}" "$@"\ncode=$?\necho $code > "${exitFile}"\nexit $code\n`,
  );
  chmodSync(wrapper, 0o755);

  const display = await startDisplay();
  const driverEnv = {
    ...process.env,
    DISPLAY: display.display,
    XDG_DATA_HOME: dataHome,
    TMPDIR: tmpDir,
    GDK_BACKEND: "x11",
    NO_AT_BRIDGE: "1",
    ...env,
  };
  delete driverEnv.WAYLAND_DISPLAY;
  let driver;
  let session;
  try {
    driver = await startDriver(driverEnv);
    session = await Session.create(driver.base, {
      alwaysMatch: {
        "webkitgtk:browserOptions": {
          binary: wrapper,
          args: ["--automation", ...documents],
        },
      },
    });
    await session.setTimeouts({ script: 30000 });
  } catch (error) {
    await driver?.stop();
    await display.stop();
    throw error;
  }

  let mainListening = false;
  const app = {
    session,
    root,
    dataHome,
    tmpDir,
    display: display.display,
    /** What the driver and the program wrote to their output so far. */
    output: () => driver.output(),
    execute: (script, args) => session.execute(script, args),
    executeAsync: (script, args) => session.executeAsync(script, args),
    invoke: (cmd, args = {}) => session.executeAsync(INVOKE, [cmd, args]),
    title: () => session.title(),
    async screenshot(file) {
      const png = await session.screenshotPng();
      writeFileSync(file, png);
      return png;
    },
    /**
     * Runs a page script until `ok` accepts its answer (default: truthy) and
     * gives that answer. A script that throws (the page may be between loads)
     * is tried again.
     */
    async waitFor(script, { args = [], ok = Boolean, what = script, timeoutMs = 20000 } = {}) {
      const end = Date.now() + timeoutMs;
      let last;
      for (;;) {
        try {
          last = await session.execute(script, args);
          if (ok(last)) return last;
        } catch (error) {
          last = error;
        }
        if (Date.now() > end) {
          const seen = last instanceof Error ? last.message : JSON.stringify(last);
          throw new Error(`Timed out waiting for ${what} (last: ${seen})`);
        }
        await sleep(100);
      }
    },
    /**
     * Opens a document in the main window as a pop-out window hands one over,
     * and waits until its name is in the header.
     */
    async openDocument(path, { timeoutMs = 30000 } = {}) {
      // The main view listens from an effect after its first render, which
      // may wait for the typeface: a path sent before then is dropped.
      if (!mainListening) {
        await app.waitFor(`return !!document.querySelector("header.headerbar")`, { what: "the main view", timeoutMs });
        await session.executeAsync(AFTER_FRAME);
        mainListening = true;
      }
      const answer = await app.invoke("plugin:event|emit_to", { target: "main", event: "open-paths", payload: [path] });
      if (!answer.ok) throw new Error(`open-paths: ${answer.error}`);
      const name = path.split(/[\\/]/).pop();
      await app.waitFor(
        `return document.querySelector("header.headerbar .headerbar-title")?.textContent.includes(arguments[0])`,
        { args: [name], what: `${name} in the header`, timeoutMs },
      );
    },
    /** Waits until the page has loaded and the bridge is there. */
    async ready(timeoutMs = 20000) {
      await app.waitFor("return document.readyState === 'complete' && !!window.__QUILLFERN__", {
        what: "the page to load",
        timeoutMs,
      });
    },
    /** The program's exit code once it has ended, else null. */
    exitCode() {
      return existsSync(exitFile) ? Number(readFileSync(exitFile, "utf8").trim()) : null;
    },
    async waitForExit(timeoutMs = 15000) {
      const end = Date.now() + timeoutMs;
      while (Date.now() < end) {
        const code = app.exitCode();
        if (code !== null) return code;
        await sleep(100);
      }
      return null;
    },
    async close() {
      try {
        await session.delete();
      } catch {
        // the program may have ended already
      }
      await driver.stop();
      // Its page and network processes may still be writing into the folders.
      await app.waitForExit(10000);
      await display.stop();
      for (let attempt = 0; ; attempt++) {
        try {
          rmSync(root, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
          break;
        } catch (error) {
          if (attempt === 5) {
            console.warn(`left ${root}: ${error.message}`);
            break;
          }
          await sleep(1000);
        }
      }
    },
  };
  await app.ready();
  return app;
}
