#!/usr/bin/env node
// End-to-end tests of the Windows program under Wine, against the stand-in
// WebView2 runtime (EmbeddedBrowserWebView.dll built beside this file).
//
//   node run_e2e.mjs <windows build folder> [program.exe]
//
// Needs WINEPREFIX (an initialised prefix, reused for every case) and DISPLAY
// (run it under xvfb-run). The stand-in records the program's calls to a log
// and acts out the page from commands this driver appends to a file.

import { spawn, spawnSync } from "node:child_process";
import { appendFileSync, copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";

const wine = "/usr/lib/wine/wine64";
const buildDir = resolve(process.argv[2] ?? "build-windows");
const program = resolve(process.argv[3] ?? join(buildDir, "quillfern.exe"));
const standinDll = join(buildDir, "host/testing/win32/webview2_standin/EmbeddedBrowserWebView.dll");
const isClient = program.endsWith("webview2_standin_client.exe");
const prefix = process.env.WINEPREFIX;
if (!prefix || !process.env.DISPLAY) {
  console.error("run_e2e: set WINEPREFIX and run under xvfb-run");
  process.exit(2);
}

const clientKey =
  "HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
const version = "120.0.2210.91";
// Work files inside the prefix, so that both sides name them easily.
const work = join(prefix, "drive_c/qf-e2e");
const winWork = "C:\\qf-e2e";
const env = { ...process.env, WINEDEBUG: "-all" };

// ---- results --------------------------------------------------------------

let failures = 0;
const started = Date.now();
async function check(name, body) {
  const t0 = Date.now();
  try {
    await body();
    console.log(`ok - ${name} (${Date.now() - t0} ms)`);
    return true;
  } catch (error) {
    failures++;
    console.log(`not ok - ${name}: ${error.message ?? error}`);
    return false;
  }
}
function expect(cond, message) {
  if (!cond) throw new Error(message);
}

// ---- the program and its record -------------------------------------------

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

class run {
  constructor(name) {
    this.log = join(work, `${name}.log.jsonl`);
    this.commands = join(work, `${name}.commands.jsonl`);
    rmSync(this.log, { force: true });
    writeFileSync(this.commands, "");
    this.exit = null;
    this.output = "";
    this.child = spawn(wine, [program], {
      env: {
        ...env,
        STANDIN_LOG: `${winWork}\\${name}.log.jsonl`,
        STANDIN_COMMANDS: `${winWork}\\${name}.commands.jsonl`,
        QUILLFERN_SETTINGS: `${winWork}\\settings.json`,
      },
      stdio: ["ignore", "pipe", "pipe"],
    });
    this.child.stdout.on("data", (d) => (this.output += d));
    this.child.stderr.on("data", (d) => (this.output += d));
    this.exited = new Promise((r) => this.child.on("exit", (code) => r((this.exit = code))));
    this.tag = 0;
  }
  lines() {
    if (!existsSync(this.log)) return [];
    return readFileSync(this.log, "utf8")
      .split("\n")
      .filter(Boolean)
      .map((l) => JSON.parse(l));
  }
  /** Waits until `pick(lines)` gives something; fails after `ms`. */
  async waitFor(what, pick, ms = 20000) {
    const end = Date.now() + ms;
    for (;;) {
      const got = pick(this.lines());
      if (got) return got;
      if (this.exit !== null) throw new Error(`${what}: the program ended with ${this.exit}`);
      if (Date.now() > end) throw new Error(`${what}: not seen within ${ms} ms`);
      await sleep(50);
    }
  }
  /** Sends a command to the stand-in and waits for its outcome line. */
  async send(command, ms = 20000) {
    const tag = `t${++this.tag}`;
    appendFileSync(this.commands, JSON.stringify({ ...command, tag }) + "\n");
    const line = await this.waitFor(`${command.do} ${tag}`, (ls) => ls.find((l) => l.tag === tag), ms);
    if (line.ev === "error") throw new Error(`the stand-in refused ${line.command}: ${line.message}`);
    return line;
  }
  async request(view, uri, headers = {}) {
    const line = await this.send({ do: "request", view, uri, headers });
    expect(line.intercepted, `${uri} was not intercepted by any filter`);
    expect(line.response, `${uri} got no response`);
    const r = line.response;
    r.body = Buffer.from(r.body_base64, "base64");
    r.header = (name) => r.headers.find(([k]) => k.toLowerCase() === name.toLowerCase())?.[1];
    return r;
  }
  calls(view, method) {
    return this.lines().filter((l) => l.ev === "call" && l.view === view && l.method === method);
  }
  async stop() {
    if (this.exit === null) this.child.kill("SIGKILL");
    await this.exited;
  }
}

function xdotool(...args) {
  const r = spawnSync("xdotool", args, { encoding: "utf8" });
  return r.status === 0 ? r.stdout.trim().split("\n").filter(Boolean) : [];
}
async function waitForWindow(name, ms = 20000) {
  const end = Date.now() + ms;
  for (;;) {
    const ids = xdotool("search", "--name", name);
    if (ids.length) return ids;
    if (Date.now() > end) throw new Error(`no window named ${name} within ${ms} ms`);
    await sleep(100);
  }
}

// ---- setup ----------------------------------------------------------------

/** The built interface the program packs, from the build's settings. */
function packedInterface() {
  const cache = join(buildDir, "CMakeCache.txt");
  if (!existsSync(cache)) return null;
  const dir = /^QUILLFERN_UI_DIST:PATH=(.*)$/m.exec(readFileSync(cache, "utf8"))?.[1];
  return dir && existsSync(join(dir, "index.html")) ? dir : null;
}

function reg(...args) {
  const r = spawnSync(wine, ["reg", ...args], { env, encoding: "utf8" });
  return r.status === 0;
}

function installRuntime() {
  const folder = join(prefix, "drive_c/Program Files (x86)/Microsoft/EdgeWebView/Application", version, "EBWebView/x64");
  mkdirSync(folder, { recursive: true });
  copyFileSync(standinDll, join(folder, "EmbeddedBrowserWebView.dll"));
  expect(reg("add", clientKey, "/v", "pv", "/t", "REG_SZ", "/d", version, "/f"), "wine reg add failed");
}

function prepareWork() {
  mkdirSync(work, { recursive: true });
  // No web address of the program reaches the network.
  const loopback = "http://127.0.0.1:9";
  writeFileSync(
    join(work, "settings.json"),
    JSON.stringify({ site_base: loopback, analytics_eu: loopback, analytics_us: loopback, update_endpoint: `${loopback}/manifest.json` }),
  );
  // Usage statistics answered and off.
  const users = join(prefix, "drive_c/users");
  for (const user of readdirSync(users).filter((u) => u !== "Public")) {
    const dir = join(users, user, "AppData/Roaming/com.corvalent.quillfern");
    mkdirSync(dir, { recursive: true });
    const off = { id: null, on: false, notice_seen: true, existing: false, opened_on: null };
    writeFileSync(join(dir, "telemetry.json"), JSON.stringify(off));
  }
  // 1000 bytes whose value is their offset modulo 251, for the Range case.
  writeFileSync(join(work, "range.bin"), Buffer.from(Array.from({ length: 1000 }, (_, i) => i % 251)));
}

// ---- the cases --------------------------------------------------------------

async function withRuntime() {
  installRuntime();
  const app = new run("runtime");
  const mainTitle = isClient ? "Standin Client" : "Quillfern";
  try {
    let key = null;
    const ready = await check("starts, creates its window and a controller on it", async () => {
      const env0 = await app.waitFor("environment", (ls) => ls.find((l) => l.ev === "create_environment"), 60000);
      expect(env0.apartment === "sta", `COM apartment at environment creation: ${env0.apartment}`);
      if (!isClient)
        // One folder for every window, under the local (not roaming) data.
        expect(/^C:\\users\\[^\\]+\\AppData\\Local\\com\.corvalent\.quillfern\\EBWebView$/i.test(env0.user_data_folder ?? ""), `user data folder ${env0.user_data_folder}`);
      const c = await app.waitFor("controller", (ls) => ls.find((l) => l.ev === "controller_ready" && l.view === 0), 60000);
      expect(c.root_title === mainTitle, `controller's window is titled "${c.root_title}"`);
      await waitForWindow(`^${mainTitle}$`);
    });
    if (!ready) return app;

    await check("adds its request filters and page scripts before it navigates", async () => {
      await app.waitFor("Navigate", () => app.calls(0, "Navigate")[0]);
      const ls = app.lines().filter((l) => l.ev === "call" && l.view === 0);
      const at = (m) => ls.findIndex((l) => l.method === m);
      const nav = at("Navigate");
      const filters = ls.filter((l, i) => l.method === "AddWebResourceRequestedFilter" && i < nav).map((l) => l.uri);
      expect(filters.includes("http://app.localhost/*"), `filters before Navigate: ${JSON.stringify(filters)}`);
      if (!isClient) expect(filters.includes("http://asset.localhost/*"), `filters before Navigate: ${JSON.stringify(filters)}`);
      expect(at("add_WebResourceRequested") >= 0 && at("add_WebResourceRequested") < nav, "WebResourceRequested handler added after Navigate");
      const scripts = ls.filter((l, i) => l.method === "AddScriptToExecuteOnDocumentCreated" && i < nav);
      expect(scripts.length >= (isClient ? 1 : 2), `${scripts.length} page scripts before Navigate`);
      const bridge = scripts.find((s) => s.script.includes("installBridge"));
      if (!isClient) {
        expect(bridge, "no bridge script");
        key = /"key"\s*:\s*"([^"]+)"/.exec(bridge.script)?.[1];
        expect(key, "the bridge script carries no key");
      }
      if (!isClient) {
        for (const setting of ["AreDevToolsEnabled", "AreBrowserAcceleratorKeysEnabled"]) {
          const values = ls.filter((l) => l.method === `put_${setting}`).map((l) => l.value);
          expect(values.length && !values.includes(true), `${setting} not put to false without --automation`);
        }
      }
      const unexpected = app.lines().filter((l) => l.ev === "unexpected");
      expect(!unexpected.length, `calls to slots the stand-in does not expect: ${JSON.stringify(unexpected)}`);
    });

    let script = null;
    await check("the page comes with its policy header; a script file with a script type", async () => {
      const page = await app.request(0, "http://app.localhost/index.html");
      expect(page.status === 200, `status ${page.status}`);
      expect(page.reason !== "", "empty reason phrase");
      expect(page.header("Content-Security-Policy"), "no Content-Security-Policy");
      expect(/^text\/html/.test(page.header("Content-Type") ?? ""), `Content-Type ${page.header("Content-Type")}`);
      if (isClient) return;
      const text = page.body.toString("utf8");
      expect(text.includes("<title>Quillfern</title>"), "not the interface's page");
      const packed = packedInterface();
      if (packed) expect(page.body.equals(readFileSync(join(packed, "index.html"))), `not ${packed}/index.html`);
      script = /src="(\/assets\/[^"]+\.js)"/.exec(text)?.[1];
      expect(script, "no /assets/*.js in the page");
      const js = await app.request(0, `http://app.localhost${script}`);
      expect(js.status === 200, `status ${js.status}`);
      expect(/^(text|application)\/javascript/.test(js.header("Content-Type") ?? ""), `${script}: Content-Type ${js.header("Content-Type")}`);
    });

    if (!isClient) {
      await check("a Range request for a local file gets 206 and exactly that slice", async () => {
        const uri = `http://asset.localhost/${encodeURIComponent(`${winWork}\\range.bin`)}`;
        const r = await app.request(0, uri, { Range: "bytes=100-199", Origin: "http://app.localhost" });
        expect(r.status === 206, `status ${r.status}`);
        expect(r.header("Content-Range") === "bytes 100-199/1000", `Content-Range ${r.header("Content-Range")}`);
        const want = Buffer.from(Array.from({ length: 100 }, (_, i) => (100 + i) % 251));
        expect(r.body.equals(want), `body of ${r.body.length} bytes is not bytes 100-199`);
      });
    }

    const answer = (view, id) =>
      app.waitFor(`answer ${id}`, () => app.calls(view, "PostWebMessageAsJson").find((l) => l.message?.id === id)?.message);
    const bridgeCall = async (view, id, cmd, args = {}, k = key) => {
      await app.send({ do: "message", view, json: { id, key: k, cmd, args } });
      return answer(view, id);
    };

    if (!isClient) {
      await check("a bridge call returns its answer; a wrong key or origin is refused", async () => {
        expect(key, "no key (see the page scripts case)");
        const split = await bridgeCall(0, 1, "title_bar_split");
        expect(split.ok === true && split.value === false, `title_bar_split: ${JSON.stringify(split)}`);
        const refused = await bridgeCall(0, 2, "title_bar_split", {}, "wrong");
        expect(refused.ok === false && refused.error === "The host refused the request.", `wrong key: ${JSON.stringify(refused)}`);
        // A page of another origin gets no answer; calls are answered in
        // order, so once the next call's answer is there, none will come.
        await app.send({ do: "message", view: 0, source: "http://elsewhere.localhost/", json: { id: 20, key, cmd: "title_bar_split", args: {} } });
        await bridgeCall(0, 21, "title_bar_split");
        expect(!app.calls(0, "PostWebMessageAsJson").some((l) => l.message?.id === 20), "a page of another origin got an answer");
      });

      await check("a pop-out window opens", async () => {
        const options = { label: "pop-1", url: "index.html", title: "Popped Out", width: 640, height: 520, minWidth: 360, minHeight: 260, focus: true, alwaysOnTop: false };
        const made = await bridgeCall(0, 3, "plugin:webview|create_webview_window", { options });
        expect(made.ok === true, `create_webview_window: ${JSON.stringify(made)}`);
        const c = await app.waitFor("pop-out controller", (ls) => ls.find((l) => l.ev === "controller_ready" && l.view === 1));
        expect(c.root_title === "Popped Out", `pop-out window titled "${c.root_title}"`);
        await waitForWindow("^Popped Out$");
        await app.waitFor("pop-out navigation", () => app.calls(1, "Navigate")[0]);
      });

      await check("the main window's page area is 1040 × 720", async () => {
        const list = await app.send({ do: "windows" });
        const main = list.windows.find((w) => w.view === 0);
        expect(main.client[2] === 1040 && main.client[3] === 720, `client area ${main.client[2]} × ${main.client[3]}`);
        expect(main.bounds[2] === 1040 && main.bounds[3] === 720, `web view bounds ${main.bounds[2]} × ${main.bounds[3]}`);
      });

      await check("window commands: title and always on top", async () => {
        const pop = async () => (await app.send({ do: "windows" })).windows.find((w) => w.view === 1);
        const titled = await bridgeCall(1, 30, "plugin:window|set_title", { value: "Renamed Pop" });
        expect(titled.ok === true, `set_title: ${JSON.stringify(titled)}`);
        await waitForWindow("^Renamed Pop$");
        const read = await bridgeCall(1, 31, "plugin:window|title", {});
        expect(read.value === "Renamed Pop", `title: ${JSON.stringify(read)}`);
        await bridgeCall(1, 32, "plugin:window|set_always_on_top", { value: true });
        expect((await pop()).topmost === true, "not on top");
        await bridgeCall(1, 33, "plugin:window|set_always_on_top", { value: false });
        expect((await pop()).topmost === false, "still on top");
      });

      await check("a video's full screen covers the screen and goes back", async () => {
        const size = async () => (await app.send({ do: "windows" })).windows.find((w) => w.view === 0);
        const before = await size();
        await app.send({ do: "fullscreen", view: 0, on: true });
        const full = await size();
        const [width, height] = xdotool("getdisplaygeometry")[0].split(" ").map(Number);
        expect(full.outer.join() === `0,0,${width},${height}`, `full screen window at ${full.outer.join()} on a ${width} × ${height} screen`);
        expect(full.bounds[2] === width && full.bounds[3] === height, `web view bounds ${full.bounds.join()}`);
        await app.send({ do: "fullscreen", view: 0, on: false });
        const after = await size();
        expect(after.outer.join() === before.outer.join(), `window back at ${after.outer.join()}, was ${before.outer.join()}`);
      });

      await check("navigation away from the app and new windows are refused", async () => {
        // A file address: neither the app's nor one the system opener takes.
        const away = await app.send({ do: "navigate", view: 0, uri: "file:///C:/qf-e2e/a.txt" });
        expect(away.cancelled === true, "a navigation to a file address went ahead");
        const own = await app.send({ do: "navigate", view: 0, uri: "http://app.localhost/index.html" });
        expect(own.cancelled === false, "a navigation within the app was cancelled");
        const popup = await app.send({ do: "new_window", view: 0, uri: "file:///C:/qf-e2e/a.txt" });
        expect(popup.handled === true && !popup.new_window_set, `new window: ${JSON.stringify(popup)}`);
      });

      await check("a host event reaches every window's page", async () => {
        const sent = await bridgeCall(0, 4, "plugin:event|emit", { event: "qf-e2e", payload: { n: 1 } });
        expect(sent.ok === true, `emit: ${JSON.stringify(sent)}`);
        for (const view of [0, 1])
          await app.waitFor(`event on view ${view}`, () =>
            app.calls(view, "PostWebMessageAsJson").find((l) => l.message?.event === "qf-e2e" && l.message?.payload?.n === 1),
          );
      });

      await check("a page process that dies is reloaded, then the stopped page shows", async () => {
        const reloads = () => app.calls(1, "Reload").length + app.calls(1, "Navigate").length;
        const before = reloads();
        await app.send({ do: "process_failed", view: 1, kind: 1 }); // RENDER_PROCESS_EXITED
        await app.waitFor("reload", () => reloads() > before);
        const shown = () => app.calls(1, "NavigateToString").length > 0;
        for (let i = 0; i < 4 && !shown(); i++) {
          const n = reloads();
          await app.send({ do: "process_failed", view: 1, kind: 1 });
          await app.waitFor("reload or stopped page", () => reloads() > n || shown());
        }
        const stopped = await app.waitFor("stopped page", () => app.calls(1, "NavigateToString")[0]);
        expect(stopped.html.includes("http://app.localhost/"), "the stopped page does not lead back to the app's page");
      });
    } else {
      await check("a web message gets its answer", async () => {
        await app.send({ do: "message", view: 0, json: { id: 1 } });
        await app.waitFor("echo", () => app.calls(0, "PostWebMessageAsJson").find((l) => l.message?.echo?.id === 1));
      });
    }

    await check("a file drop reaches the page with its paths", async () => {
      const paths = [`${winWork}\\a.txt`, `${winWork}\\b c.md`];
      const drop = await app.send({ do: "drop", view: 0, paths, points: [[30, 40], [60, 80]] });
      expect(drop.taken_by === "program", `the drop was taken by ${drop.taken_by}`);
      const events = () => app.calls(0, "PostWebMessageAsJson").map((l) => l.message).filter((m) => m?.event?.startsWith("drag-"));
      const dropped = await app.waitFor("drag-drop", () => events().find((m) => m.event === "drag-drop"));
      expect(JSON.stringify(dropped.payload.paths) === JSON.stringify(paths), `drag-drop paths ${JSON.stringify(dropped.payload.paths)}`);
      if (!isClient) {
        const names = events().map((m) => m.event);
        expect(names[0] === "drag-enter" && names.includes("drag-over"), `events ${names.join(", ")}`);
        expect(JSON.stringify(events()[0].payload.paths) === JSON.stringify(paths), "drag-enter without the paths");
      }
    });

    await check("closing the last window ends the process with 0", async () => {
      const views = app.lines().filter((l) => l.ev === "controller_ready").map((l) => l.view).reverse();
      for (const view of views) {
        await app.send({ do: "close", view });
        await app.waitFor(`controller ${view} closed`, () => app.calls(view, "Close")[0]);
      }
      const code = await Promise.race([app.exited, sleep(20000).then(() => "still running after 20 s")]);
      expect(code === 0, `exit code ${code}`);
    });
  } finally {
    await app.stop();
  }
  return app;
}

async function withoutRuntime() {
  reg("delete", clientKey, "/f");
  const app = new run("no-runtime");
  try {
    await check("without a runtime: the Error dialog, no window, exit code 101", async () => {
      const [dialog] = await waitForWindow("^Error$", 60000);
      expect(!xdotool("search", "--name", "^Quillfern$").length, "a program window exists");
      // Its OK button has the focus: Return closes it. Tried again while the
      // program runs, as a busy machine may not have given it the focus yet.
      let code = "still running after 3 tries";
      for (let i = 0; i < 3 && app.exit === null; i++) {
        xdotool("windowfocus", "--sync", dialog);
        xdotool("key", "--clearmodifiers", "Return");
        code = await Promise.race([app.exited, sleep(10000).then(() => code)]);
      }
      if (app.exit !== null) code = app.exit;
      expect(code === 101, `exit code ${code}`);
      expect(!app.lines().some((l) => l.ev === "create_environment"), "the stand-in was called");
    });
  } finally {
    await app.stop();
  }
}

expect(existsSync(program), `no program at ${program}`);
expect(existsSync(standinDll), `no stand-in at ${standinDll}`);
prepareWork();
const app = await withRuntime();
if (failures) console.log(`--- program output ---\n${app.output}\n--- record: ${app.log}`);
await withoutRuntime();
console.log(`${failures ? "FAILED" : "passed"}: ${failures} failing, ${((Date.now() - started) / 1000).toFixed(1)} s`);
process.exit(failures ? 1 : 0);
