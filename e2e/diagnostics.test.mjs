// Usage statistics, crash reports and window error reports of the real
// program, sent to an analytics server on 127.0.0.1 started here.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { after, before, test } from "node:test";

import { startApp } from "./lib/app.mjs";

const root = mkdtempSync(join(tmpdir(), "quillfern-diagnostics-"));
const dataHome = join(root, "data");
const appData = join(dataHome, "com.corvalent.quillfern");
const documentPath = join(root, "Quarterly notes.txt");
// The home folder is scrubbed when its last part is longer than 2 bytes;
// otherwise the path goes as a whole.
const home = process.env.HOME;
const homeScrubbed = !!home && basename(home.replace(/\/+$/, "")).length > 2;

/** Every event body the analytics server received, in arrival order. */
const events = [];
const analytics = createServer((req, res) => {
  let body = "";
  req.on("data", (chunk) => (body += chunk));
  req.on("end", () => {
    if (req.method === "POST" && req.url === "/capture/") {
      events.push({ type: req.headers["content-type"], raw: body, ...JSON.parse(body) });
    }
    res.setHeader("Content-Type", "application/json");
    res.end("{}");
  });
});
let app;

const named = (name) => events.filter((e) => e.event === name);

async function eventually(check, what, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`Timed out waiting for ${what}; got ${JSON.stringify(events.map((e) => e.event))}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

before(async () => {
  await new Promise((resolve) => analytics.listen(0, "127.0.0.1", resolve));
  const base = `http://127.0.0.1:${analytics.address().port}`;
  const settings = join(root, "settings.json");
  writeFileSync(settings, JSON.stringify({ analytics_eu: base, analytics_key: "qfk_e2e" }));
  writeFileSync(documentPath, "Plain words.\n");
  // A crash of the run before this one waits to be sent.
  mkdirSync(appData, { recursive: true });
  writeFileSync(
    join(appData, "crash.json"),
    JSON.stringify({
      message: `could not go on in ${home ?? "/nowhere"}/private`,
      location: "host/lib/app.cpp:10:0",
      thread: "main",
      backtrace: "   0: quillfern::run_app(int, char**)\n             at host/lib/app.cpp:10:0\n",
      app_version: "0.2.0",
      at: 1765000000,
    }),
  );
  app = await startApp({
    documents: [documentPath],
    env: { QUILLFERN_SETTINGS: settings, XDG_DATA_HOME: dataHome },
    usageStats: true,
  });
  await app.ready();
});

after(async () => {
  await app?.close();
  analytics.close();
  rmSync(root, { recursive: true, force: true });
});

test("a new installation shows the notice and sends the start, the document and the waiting crash", async () => {
  const text = await app.waitFor(
    `const b = document.querySelector('.banner[role="status"]'); return b && b.textContent;`,
    { what: "the usage statistics banner" },
  );
  assert.equal(
    text,
    "Quillfern sends anonymous usage stats, never your files or their names. What is sentTurn offOK",
  );
  await app.screenshot(join(tmpdir(), "quillfern-usage-banner.png"));

  const opened = await eventually(() => named("app_opened")[0], "app_opened");
  assert.equal(opened.type, "application/json");
  assert.equal(opened.api_key, "qfk_e2e");
  assert.match(opened.distinct_id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  assert.ok(opened.raw.startsWith('{"api_key":'), "keys in ascending order");
  assert.equal(opened.properties.app_version, "0.2.1");

  const doc = await eventually(() => named("document_opened")[0], "document_opened");
  assert.deepEqual(
    { viewer: doc.properties.viewer, ext: doc.properties.ext, size: doc.properties.size },
    { viewer: "text", ext: "txt", size: "<1MB" },
  );
  assert.ok(!JSON.stringify(events).includes("Quarterly"), "no file name leaves the machine");

  const crash = await eventually(
    () => named("$exception").find((e) => e.properties.crashed_version === "0.2.0"),
    "the crash report",
  );
  assert.equal(
    crash.properties.$exception_list[0].value,
    homeScrubbed ? "could not go on in <home>/private" : "could not go on in <path>",
  );
  assert.equal(crash.properties.panic_location, "host/lib/app.cpp:10:0");
  assert.equal(crash.properties.$exception_list[0].stacktrace.frames[0].in_app, true);
  assert.equal(existsSync(join(appData, "crash.json")), false);

  const state = JSON.parse(readFileSync(join(appData, "telemetry.json"), "utf8"));
  assert.deepEqual(
    { on: state.on, notice_seen: state.notice_seen, existing: state.existing, id: state.id },
    { on: true, notice_seen: false, existing: false, id: opened.distinct_id },
  );
});

test("an uncaught error of the window is reported once, scrubbed", async () => {
  const before = named("$exception").length;
  await app.execute(`
    for (let i = 0; i < 2; i++)
      setTimeout(() => { throw new TypeError("broke at C:\\\\Users\\\\x\\\\secret.txt"); }, 0);
    Promise.reject(new Error("nobody waited"));`);
  const reports = await eventually(() => {
    const r = named("$exception").slice(before);
    return r.length >= 2 && r;
  }, "two window error reports");
  await new Promise((r) => setTimeout(r, 500));
  const sources = named("$exception")
    .slice(before)
    .map((e) => [e.properties.source, e.properties.$exception_list[0].type, e.properties.$exception_list[0].value])
    .sort();
  assert.deepEqual(sources, [
    ["window_error", "TypeError", "broke at <path>"],
    ["window_unhandledrejection", "Error", "nobody waited"],
  ]);
  assert.ok(reports.every((e) => e.properties.$exception_level === "error"));
});

test("Turn off sends the deletion request, hides the banner and stops every event", async () => {
  const id = named("app_opened")[0].distinct_id;
  await app.execute(`[...document.querySelectorAll('.banner button')].find((b) => b.textContent === 'Turn off').click();`);
  const deletion = await eventually(() => named("deletion_requested")[0], "deletion_requested");
  assert.equal(deletion.distinct_id, id);
  await app.waitFor(`return !document.querySelector('.banner[role="status"]');`, { what: "the banner to go" });
  const state = JSON.parse(readFileSync(join(appData, "telemetry.json"), "utf8"));
  assert.deepEqual({ on: state.on, notice_seen: state.notice_seen, id: state.id }, { on: false, notice_seen: true, id: null });

  const count = events.length;
  await app.execute(`setTimeout(() => { throw new Error("after the switch"); }, 0);`);
  assert.deepEqual(
    await app.invoke("track", { event: { event: "document_opened", ext: "pdf", size: 1 } }),
    { ok: true, value: null },
  );
  await new Promise((r) => setTimeout(r, 1500));
  assert.equal(events.length, count);
});

test("clean_error and track refusals answer through the bridge", async () => {
  const cleaned = await app.invoke("clean_error", {
    text: `  Could not read ${documentPath}\n`,
    path: documentPath,
  });
  assert.deepEqual(cleaned, { ok: true, value: "Could not read <path>" });
  assert.deepEqual(await app.invoke("track", { event: { event: "document_opened", ext: "pdf" } }), {
    ok: false,
    error: "invalid args `event` for command `track`: missing field `size`",
  });
});
