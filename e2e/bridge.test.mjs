// The real program's window, bridge and schemes, through one app start.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer, request as httpRequest } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { startApp } from "./lib/app.mjs";
import { makeWav } from "./lib/document_fixtures.mjs";

// The product site is a setting: this run points it at a local server.
const settingsDir = mkdtempSync(join(tmpdir(), "quillfern-bridge-"));
// Its release manifest offers the running version: no update.
const site = createServer((req, res) =>
  req.url === "/manifest.json"
    ? res.end(JSON.stringify({ version: "0.2.1", notes: "", pub_date: "2026-12-01T00:00:00Z", platforms: {} }))
    : res.end("site"),
);
let siteBase;
let app;
before(async () => {
  await new Promise((resolve) => site.listen(0, "127.0.0.1", resolve));
  siteBase = `http://127.0.0.1:${site.address().port}`;
  const settings = join(settingsDir, "settings.json");
  writeFileSync(settings, JSON.stringify({ site_base: siteBase, update_endpoint: `${siteBase}/manifest.json` }));
  app = await startApp({ env: { QUILLFERN_SETTINGS: settings } });
});
after(async () => {
  await app?.close();
  site.close();
  rmSync(settingsDir, { recursive: true, force: true });
});

test("the window's title is Quillfern", async () => {
  assert.deepEqual(await app.invoke("plugin:window|title"), { ok: true, value: "Quillfern" });
  assert.equal(await app.title(), "Quillfern");
});

test("the page gets the site base from the settings, and never the run's key", async () => {
  const seen = await app.execute(`
    const b = window.__QUILLFERN__;
    return { keys: Object.keys(b), assetBase: b.assetBase, ipcBase: b.ipcBase, siteBase: b.siteBase,
             supportEmail: b.supportEmail, frozen: Object.isFrozen(b) };`);
  assert.deepEqual(seen, {
    keys: ["label", "invoke", "listen", "mediaBase", "assetBase", "ipcBase", "siteBase", "supportEmail"],
    assetBase: "asset://localhost/",
    ipcBase: "ipc://localhost/",
    siteBase,
    supportEmail: "support@quillfern.example",
    frozen: true,
  });

  // The Help links are joined to it.
  const links = await app.executeAsync(`
    const done = arguments[0];
    const until = (find, then) => {
      const end = Date.now() + 5000;
      (function check() {
        const found = find();
        if (found || Date.now() > end) then(found);
        else setTimeout(check, 50);
      })();
    };
    const button = (test) => [...document.querySelectorAll("button")].find((b) => test(b.textContent.trim()));
    until(() => button((t) => t.startsWith("Settings")), (settings) => {
      settings.click();
      until(() => button((t) => t === "Help"), (help) => {
        help.click();
        until(() => document.querySelector('nav[aria-label="Help"]'), (nav) => {
          const hrefs = [...nav.querySelectorAll("a")].map((a) => a.getAttribute("href"));
          document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
          until(() => !document.querySelector('nav[aria-label="Help"]'), (closed) => done({ hrefs, closed }));
        });
      });
    });`);
  assert.deepEqual(links, {
    hrefs: [
      `${siteBase}/`,
      `${siteBase}/docs/`,
      `${siteBase}/docs/troubleshoot/`,
      `${siteBase}/docs/known-limitations/`,
    ],
    closed: true,
  });
});

test("dev_start answers its exact record through the bridge", async () => {
  // Stringified in the page: the driver does not keep the key order.
  const text = await app.executeAsync(`
    const done = arguments[0];
    window.__QUILLFERN__.invoke("dev_start").then((v) => done(JSON.stringify(v)), (e) => done(String(e)));
  `);
  assert.equal(text, '{"files":[],"look":null,"background":false,"crash":[],"review":null}');
});

test("an unknown command is refused by name", async () => {
  assert.deepEqual(await app.invoke("take_Opened_files"), {
    ok: false,
    error: "Command take_Opened_files not found",
  });
  assert.deepEqual(await app.invoke("plugin:menu|new"), {
    ok: false,
    error: "Command plugin:menu|new not found",
  });
});

test("a platform command answers through the bridge", async () => {
  assert.deepEqual(await app.invoke("plugin:app|version"), { ok: true, value: "0.2.1" });
  assert.deepEqual(await app.invoke("plugin:window|set_title", { value: "Renamed" }), {
    ok: true,
    value: null,
  });
  assert.deepEqual(await app.invoke("plugin:window|title"), { ok: true, value: "Renamed" });
  await app.invoke("plugin:window|set_title", { value: "Quillfern" });
  assert.deepEqual(await app.invoke("plugin:updater|check"), { ok: true, value: null });
  assert.deepEqual(await app.invoke("plugin:opener|open_url", { url: "file:///etc/passwd" }), {
    ok: false,
    error: "Not allowed to open url file:///etc/passwd",
  });

  const text = "/home/ann/Documents/a b.pdf";
  assert.deepEqual(await app.invoke("plugin:clipboard-manager|write_text", { text }), {
    ok: true,
    value: null,
  });
  const pasted = execFileSync(
    "/usr/bin/python3",
    [
      "-c",
      "import gi; gi.require_version('Gtk', '3.0'); gi.require_version('Gdk', '3.0');" +
        "from gi.repository import Gtk, Gdk;" +
        "print(Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text(), end='')",
    ],
    { env: { ...process.env, DISPLAY: app.display }, encoding: "utf8" },
  );
  assert.equal(pasted, text);
});

test("events reach the listening page, to all windows or to one by label", async () => {
  const got = await app.executeAsync(`
    const done = arguments[0];
    const seen = [];
    const stop = window.__QUILLFERN__.listen("test-event", (payload) => seen.push(payload));
    const bridge = window.__QUILLFERN__;
    (async () => {
      await bridge.invoke("plugin:event|emit", { event: "test-event", payload: { n: 1 } });
      await bridge.invoke("plugin:event|emit_to", { target: "main", event: "test-event", payload: ["/a b"] });
      await bridge.invoke("plugin:event|emit_to", { target: "pop-none", event: "test-event", payload: 3 });
      await new Promise((r) => setTimeout(r, 300));
      stop();
      await bridge.invoke("plugin:event|emit", { event: "test-event", payload: 4 });
      await new Promise((r) => setTimeout(r, 300));
      done(seen);
    })();
  `);
  assert.deepEqual(got, [{ n: 1 }, ["/a b"]]);
});

test("raw bytes and request headers reach a command", async () => {
  const answer = await app.executeAsync(`
    const done = arguments[0];
    const bytes = new Uint8Array([0, 1, 2, 255, 10]);
    window.__QUILLFERN__.invoke("save_part", bytes, { headers: { "x-name": "part%20one.bin" } })
      .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));
  `);
  assert.equal(answer.ok, true, answer.error);
  assert.match(answer.value, /part one\.bin$/);
  assert.deepEqual([...readFileSync(answer.value)], [0, 1, 2, 255, 10]);
});

// Learns this run's key the way any page script could, then calls the bridge
// directly. Refused calls ask for set_title_bar_split, whose file shows
// whether anything ran.
const RAW_CALLS = `
const [key, done] = arguments;
(async () => {
  async function call(name, headers) {
    try {
      const res = await fetch("ipc://localhost/" + name, {
        method: "POST",
        headers: { "Content-Type": "application/json", ...headers },
        body: JSON.stringify({ split: true }),
      });
      return res.status + " " + (await res.text());
    } catch (error) {
      return "failed";
    }
  }
  const withKey = await call("dev_start", { "Quillfern-Invoke-Key": key });
  const withoutKey = await call("set_title_bar_split", {});
  const wrongKey = await call("set_title_bar_split", { "Quillfern-Invoke-Key": key + "0" });
  done({ withKey, withoutKey, wrongKey });
})();
`;

const FRAME = `
const done = arguments[0];
const frame = document.createElement("iframe");
frame.setAttribute("sandbox", "allow-scripts");
frame.srcdoc = "<p>frame</p>";
frame.onload = () => done(true);
document.body.appendChild(frame);
`;

test("requests without the run's key or from another origin are refused", async () => {
  const key = await keyOfRun();
  assert.equal(key.length, 64);
  const r = await app.executeAsync(RAW_CALLS, [key]);
  assert.equal(
    r.withKey,
    '200 {"files":[],"look":null,"background":false,"crash":[],"review":null}',
  );
  // A refusal carries no CORS header, so the page only sees a failed fetch.
  assert.equal(r.withoutKey, "failed");
  assert.equal(r.wrongKey, "failed");

  // A sandboxed frame's requests carry the origin "null", even with the key.
  await app.executeAsync(FRAME);
  const frame = await app.session.findElement("iframe[sandbox]");
  await app.session.switchToFrame(frame);
  let fromFrame;
  try {
    fromFrame = await app.executeAsync(
      `const [key, done] = arguments;
       fetch("ipc://localhost/set_title_bar_split", { method: "POST",
         headers: { "Content-Type": "application/json", "Quillfern-Invoke-Key": key },
         body: JSON.stringify({ split: true }) })
         .then((res) => done(String(res.status)), () => done("failed"));`,
      [key],
    );
  } finally {
    await app.session.switchToParent();
  }
  assert.equal(fromFrame, "failed");
  await app.execute("document.querySelector('iframe[sandbox]').remove()");

  // None of the refused calls ran.
  assert.deepEqual(await app.invoke("title_bar_split"), { ok: true, value: false });
  assert.equal(existsSync(join(app.dataHome, "com.corvalent.quillfern", "window.json")), false);
});

async function keyOfRun() {
  return app.executeAsync(`
    const done = arguments[0];
    const realFetch = window.fetch;
    window.fetch = (url, init) => {
      window.fetch = realFetch;
      done(new Headers(init.headers).get("Quillfern-Invoke-Key"));
      return realFetch(url, init);
    };
    window.__QUILLFERN__.invoke("dev_start");
  `);
}

test("an inline script without a listed hash is blocked and reported", async () => {
  const r = await app.executeAsync(`
    const done = arguments[0];
    const reported = [];
    const realFetch = window.fetch;
    window.fetch = (url, init) => {
      if (String(url).endsWith("/report_blocked")) reported.push(JSON.parse(init.body).text);
      return realFetch(url, init);
    };
    let directive = null;
    document.addEventListener("securitypolicyviolation", (e) => { directive = e.violatedDirective; });
    const s = document.createElement("script");
    s.textContent = "window.__inlineRan = true;";
    document.body.appendChild(s);
    setTimeout(() => {
      window.fetch = realFetch;
      done({ ran: window.__inlineRan === true, directive, reported });
    }, 1000);
  `);
  assert.equal(r.ran, false);
  assert.match(r.directive ?? "", /^script-src/);
  assert.equal(r.reported.length, 1, "report_blocked was called once");
  assert.match(r.reported[0], /script-src/);
});

test("the local-file scheme answers a range with 206 and those bytes", async () => {
  const file = join(app.tmpDir, "range test.bin");
  writeFileSync(file, Buffer.from("0123456789abcdef"));
  const r = await app.executeAsync(
    `const [path, done] = arguments;
     const base = "asset://localhost/" + encodeURIComponent(path);
     const url = base + "?v=123";
     Promise.all([
       fetch(url, { headers: { Range: "bytes=4-9" } }).then(async (res) => ({
         status: res.status, range: res.headers.get("Content-Range"),
         type: res.headers.get("Content-Type"), body: await res.text() })),
       fetch(url).then(async (res) => ({ status: res.status, body: await res.text(),
         cache: res.headers.get("Cache-Control") })),
       fetch(base + "-missing").then((res) => res.status),
       fetch(url, { headers: { Range: "bytes=100-" } }).then((res) => res.status),
     ]).then(done, (e) => done(String(e)));`,
    [file],
  );
  assert.deepEqual(r, [
    { status: 206, range: "bytes 4-9/16", type: "application/octet-stream", body: "456789" },
    { status: 200, body: "0123456789abcdef", cache: "no-store" },
    404,
    416,
  ]);
});

test("outside links open with the default application; the page never navigates", async () => {
  const r = await app.executeAsync(`
    const done = arguments[0];
    const opened = [];
    const realFetch = window.fetch;
    window.fetch = (url, init) => {
      if (String(url).endsWith(encodeURIComponent("plugin:opener|open_url")))
        opened.push(JSON.parse(init.body).url);
      return realFetch(url, init);
    };
    window.__restoreFetch = () => { window.fetch = realFetch; return opened; };
    for (const [id, target] of [["blank-link", "_blank"], ["plain-link", ""]]) {
      const a = document.createElement("a");
      a.id = id;
      a.href = "https://example.invalid/" + id;
      if (target) a.target = target;
      a.textContent = id;
      a.style = "position:fixed;top:" + (id === "blank-link" ? 300 : 340) + "px;left:300px;z-index:99999";
      document.body.appendChild(a);
    }
    done(location.href);
  `);
  for (const id of ["blank-link", "plain-link"]) {
    const el = await app.session.findElement(`#${id}`);
    const ref = Object.values(el)[0];
    await app.session.cmd("POST", `/element/${ref}/click`, {});
  }
  await new Promise((resolve) => setTimeout(resolve, 800));
  const after = await app.execute(`
    const opened = window.__restoreFetch();
    document.getElementById("blank-link").remove();
    document.getElementById("plain-link").remove();
    return { href: location.href, opened };
  `);
  assert.equal(after.href, r);
  assert.deepEqual(after.opened, ["https://example.invalid/blank-link"]);
});

// One second of silence as 8 kHz, 8-bit mono PCM.
const silentWav = () => makeWav(Buffer.alloc(8000, 0x80), { rate: 8000, bits: 8 });

function rawGet(url, headers = {}, method = "GET") {
  return new Promise((resolve, reject) => {
    const req = httpRequest(url, { method, headers }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () =>
        resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }),
      );
    });
    req.on("error", reject);
    req.end();
  });
}

test("media is served over http on 127.0.0.1 with the run's secret, and plays", async () => {
  const base = await app.execute("return window.__QUILLFERN__.mediaBase");
  assert.match(base, /^http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{64}\/$/);
  const { port } = new URL(base);
  const file = join(app.tmpDir, "silence one.wav");
  writeFileSync(file, silentWav());
  const url = base + encodeURIComponent(file);

  const ranged = await rawGet(url + "?v=5", { Range: "bytes=0-3" });
  assert.equal(ranged.status, 206);
  assert.equal(ranged.headers["content-range"], `bytes 0-3/${44 + 8000}`);
  assert.equal(ranged.headers["content-type"], "audio/wav");
  assert.equal(ranged.body.toString(), "RIFF");
  const whole = await rawGet(url);
  assert.equal(whole.status, 200);
  assert.equal(whole.body.length, 44 + 8000);

  assert.equal((await rawGet(url, { Host: `attacker.example:${port}` })).status, 403);
  assert.equal((await rawGet(url.replace(/\/[0-9a-f]{64}\//, "/" + "0".repeat(64) + "/"))).status, 404);
  assert.equal((await rawGet(url, {}, "POST")).status, 405);
  assert.equal((await rawGet(base + encodeURIComponent(app.tmpDir))).status, 404);

  const played = await app.executeAsync(
    `const [src, done] = arguments;
     const audio = new Audio();
     audio.onerror = () => done("error " + (audio.error && audio.error.code));
     audio.onloadedmetadata = () => { audio.onseeked = () => done({ duration: audio.duration, at: audio.currentTime }); audio.currentTime = 0.5; };
     audio.src = src;`,
    [url],
  );
  assert.equal(typeof played, "object", String(played));
  assert.ok(Math.abs(played.duration - 1) < 0.01, `duration ${played.duration}`);
  assert.ok(Math.abs(played.at - 0.5) < 0.05, `at ${played.at}`);
});
