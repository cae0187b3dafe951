// Release notes, announcements, the update check and the issue-report
// commands of the real program against a web site on 127.0.0.1 started here.
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createHash, generateKeyPairSync, randomBytes, sign } from "node:crypto";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { startApp } from "./lib/app.mjs";

const root = mkdtempSync(join(tmpdir(), "quillfern-notices-"));
const dataHome = join(root, "data");
const requests = [];

const FEED = `<?xml version="1.0"?>
<!DOCTYPE rss [<!ENTITY secret SYSTEM "file:///etc/hostname">]>
<rss version="2.0" xmlns:content="http://purl.org/rss/1.0/modules/content/"><channel>
<title>Quillfern releases</title>
<item><title>0.3.0</title><link>https://site/#0.3.0</link><content:encoded>later</content:encoded></item>
<item><title>v0.2.1 (June 2026) &amp; more&secret;</title><link>https://site/docs/</link>
<pubDate>Tue, 02 Jun 2026 10:00:00 GMT</pubDate>
<content:encoded><![CDATA[<h3>Faster pages</h3><p>Big files open <b>quickly</b>.<script>document.title="owned"</script></p><a href="http://plain.example/">plain link</a>]]></content:encoded></item>
</channel></rss>`;

const OFFERS = JSON.stringify({
  announcements: [
    { id: "pro-only", title: "Not for you", plans: ["pro"], style: "bar", action: { label: "Buy", url: "https://site/buy" } },
    { id: "insecure", title: "Plain", style: "bar", action: { label: "Go", url: "http://site/go" } },
    {
      id: "spring",
      style: "bar",
      kind: "sale",
      label: "Spring sale",
      title: "Half off this week",
      message: "Ends Sunday",
      action: { label: "See offer", url: "https://site/offer" },
    },
  ],
});

// A throwaway minisign key: "Ed" + key id + Ed25519 public key.
const keys = generateKeyPairSync("ed25519");
const keyId = randomBytes(8);
const rawPublic = Buffer.from(keys.publicKey.export({ format: "jwk" }).x, "base64url");
const publicKeyText = `untrusted comment: minisign public key\n${Buffer.concat([Buffer.from("Ed"), keyId, rawPublic]).toString("base64")}\n`;

/** The .minisig text of `data` (pre-hashed with BLAKE2b-512). */
function minisign(data, trusted = "timestamp:1781000000\tfile:setup.exe") {
  const digest = createHash("blake2b512").update(data).digest();
  const signature = sign(null, digest, keys.privateKey);
  const global = sign(null, Buffer.concat([signature, Buffer.from(trusted)]), keys.privateKey);
  return `untrusted comment: signature\n${Buffer.concat([Buffer.from("ED"), keyId, signature]).toString("base64")}\ntrusted comment: ${trusted}\n${global.toString("base64")}\n`;
}

const installer = randomBytes(300_000);
let manifest = { version: "0.2.1", notes: "Same", platforms: {} };

const site = createServer((req, res) => {
  let body = [];
  req.on("data", (c) => body.push(c));
  req.on("end", () => {
    requests.push({ method: req.method, url: req.url, size: Buffer.concat(body).length });
    if (req.url === "/rss.xml") {
      res.setHeader("Content-Type", "application/rss+xml");
      res.end(FEED);
    } else if (req.url === "/offers.json") {
      res.setHeader("Content-Type", "application/json");
      res.end(OFFERS);
    } else if (req.url === "/api/report-image" && req.method === "POST") {
      res.statusCode = 201;
      res.setHeader("Content-Type", "application/json");
      res.end(JSON.stringify({ url: "https://site/img/1.png" }));
    } else if (req.url === "/manifest.json") {
      res.setHeader("Content-Type", "application/json");
      res.end(JSON.stringify(manifest));
    } else if (req.url === "/setup.exe") {
      res.end(installer);
    } else {
      res.statusCode = 404;
      res.end();
    }
  });
});

let app;
let settings;

before(async () => {
  await new Promise((resolve) => site.listen(0, "127.0.0.1", resolve));
  const base = `http://127.0.0.1:${site.address().port}`;
  settings = join(root, "settings.json");
  writeFileSync(
    settings,
    JSON.stringify({
      site_base: base,
      update_endpoint: `${base}/manifest.json`,
      update_pubkey: Buffer.from(publicKeyText).toString("base64"),
      support_email: "help@notices.example",
    }),
  );
});

after(async () => {
  await app?.close();
  site.close();
  rmSync(root, { recursive: true, force: true });
});

async function call(cmd, args = {}) {
  const answer = await app.invoke(cmd, args);
  assert.ok(answer.ok, answer.error);
  return answer.value;
}

const start = async () => {
  app = await startApp({ env: { QUILLFERN_SETTINGS: settings, XDG_DATA_HOME: dataHome } });
  await app.ready();
};

test("an announcement bar appears; a new installation shows no release note", async () => {
  await start();
  const bar = await app.waitFor(
    `const b = document.querySelector('[aria-label="Announcement"]'); return b && [b.className, b.textContent];`,
    { what: "the announcement bar" },
  );
  assert.deepEqual(bar, ["announce-bar sale", "Spring saleHalf off this week. Ends SundaySee offerRemind me later"]);
  // Let the web view paint the bar before the picture.
  await new Promise((r) => setTimeout(r, 500));
  await app.screenshot(join(tmpdir(), "quillfern-announcement.png"));
  const seen = await app.waitFor(`return localStorage.getItem("quillfern.whatsNewSeen");`, {
    what: "the version stored as seen",
  });
  assert.equal(seen, '"0.2.1"');
  assert.equal(await app.execute(`return !!document.querySelector('.whats-new');`), false);

  // Dismissing is kept in local storage.
  await app.execute(`document.querySelector('[aria-label="Announcement"] button[aria-label="Dismiss"]').click();`);
  await app.waitFor(`return !document.querySelector('[aria-label="Announcement"]');`, { what: "the bar to go" });
  const stored = JSON.parse(await app.execute(`return localStorage.getItem("quillfern.announcements");`));
  assert.deepEqual(stored.dismissed, ["spring"]);

  // As if the version before this one had been seen last.
  await app.execute(`localStorage.setItem("quillfern.whatsNewSeen", JSON.stringify("0.2.0"));`);
  await app.close();
  app = null;
});

test("after a version change the release note shows once, cleaned", async () => {
  await start();
  const sheet = await app.waitFor(
    `const s = document.querySelector('.whats-new'); return s && s.textContent;`,
    { what: "the release notes" },
  );
  assert.match(sheet, /What's new · /);
  assert.match(sheet, /v0\.2\.1 \(June 2026\) & more/);
  assert.match(sheet, /Big files open quickly\./);
  const inert = await app.execute(`
    const body = document.querySelector('.whats-new-body');
    return [document.title, body.querySelectorAll('script').length, body.querySelector('a')?.getAttribute('href') ?? null];`);
  assert.notEqual(inert[0], "owned");
  assert.deepEqual(inert.slice(1), [0, null]);
  await app.screenshot(join(tmpdir(), "quillfern-whats-new.png"));
  await app.execute(`[...document.querySelectorAll('.whats-new button')].find((b) => b.textContent === 'Got it').click();`);
  assert.equal(
    await app.waitFor(`return localStorage.getItem("quillfern.whatsNewSeen");`, { ok: (v) => v === '"0.2.1"' }),
    '"0.2.1"',
  );
  // The bar dismissed in the first run stays away.
  assert.equal(await app.execute(`return !!document.querySelector('[aria-label="Announcement"]');`), false);
});

test("the host answers the report commands and the update check", async () => {
  const png = Buffer.from("\x89PNG\r\n\x1a\n", "binary").toString("base64");
  assert.equal(
    await call("upload_report_image", { pngBase64: `data:image/png;base64,${png}` }),
    "https://site/img/1.png",
  );
  assert.deepEqual(
    requests.filter((r) => r.url === "/api/report-image").map((r) => [r.method, r.size]),
    [["POST", 8]],
  );
  assert.deepEqual(await call("support_details"), { os: "windows", arch: "x86_64" });
  assert.deepEqual(Object.keys(await call("support_config")).sort(), ["host", "key"]);
  // The manifest names this same version: no update.
  assert.equal(await call("plugin:updater|check", {}), null);
});

test("a newer signed release downloads, is checked and reaches the installer step", async () => {
  const base = `http://127.0.0.1:${site.address().port}`;
  const offer = (signature) => ({
    version: "0.3.0",
    notes: "Faster pages.",
    pub_date: "2026-06-01T00:00:00Z",
    platforms: {
      "linux-x86_64": { url: `${base}/setup.exe`, signature: Buffer.from(signature).toString("base64") },
      "windows-x86_64": { url: `${base}/setup.exe`, signature: Buffer.from(signature).toString("base64") },
    },
  });
  const appData = join(dataHome, "com.corvalent.quillfern");

  // A signature over other bytes never reaches the installer.
  manifest = offer(minisign(Buffer.from("something else")));
  assert.equal((await call("plugin:updater|check", {})).version, "0.3.0");
  const refused = await app.invoke("plugin:updater|download_and_install", { version: "0.3.0" });
  assert.deepEqual(refused, { ok: false, error: "The update's signature does not match the download." });
  assert.equal(existsSync(join(appData, "installer-runs.jsonl")), false);

  manifest = offer(minisign(installer));
  assert.deepEqual(await call("plugin:updater|check", {}), {
    version: "0.3.0",
    currentVersion: "0.2.1",
    body: "Faster pages.",
    date: "2026-06-01T00:00:00Z",
  });
  assert.equal(await call("plugin:updater|download_and_install", { version: "0.3.0" }), null);
  const run = JSON.parse(readFileSync(join(appData, "installer-runs.jsonl"), "utf8").trim());
  assert.deepEqual(run.args, ["/P", "/UPDATE"]);
  assert.ok(readFileSync(run.program).equals(installer), "the installer step gets the checked bytes");

  // The banner offers it through the settings menu's check.
  await app.execute(`document.querySelector('.sidebar-footer button').click();`);
  await app.execute(`[...document.querySelectorAll('button')].find((b) => b.textContent.includes('Check for updates')).click();`);
  const banner = await app.waitFor(
    `const b = document.querySelector('.update-banner'); return b && b.textContent;`,
    { what: "the update banner" },
  );
  assert.match(banner, /^Version 0\.3\.0 is ready\. Faster pages\./);
  await app.screenshot(join(tmpdir(), "quillfern-update-banner.png"));
});

test("the report sheet takes a screenshot of a picked area", async () => {
  await app.execute(`document.querySelector('.update-banner button:last-child')?.click();`);
  await app.execute(`window.dispatchEvent(new CustomEvent("quillfern:report", { detail: { viewer: "pdf", ext: "pdf", error: "The file is damaged.", path: "/tmp/a.pdf" } }));`);
  const rows = await app.waitFor(
    `const s = document.querySelector('.report-sheet'); return s && s.querySelector('dl')?.children.length >= 4 && s.querySelector('dl').textContent;`,
    { what: "the report sheet with its rows" },
  );
  assert.match(rows, /^Viewerpdf \(\.pdf\)ErrorThe file is damaged\.AppQuillfern 0\.2\.1System(Linux|Windows|macOS), x86_64Open documentNone$/);
  await app.execute(`[...document.querySelectorAll('.report-sheet button')].find((b) => b.textContent === 'Pick an area').click();`);
  await app.waitFor(`return !!document.querySelector('.area-picker img')?.complete;`, { what: "the area picker" });
  await app.execute(`
    const picker = document.querySelector('.area-picker');
    const at = (type, x, y) => picker.dispatchEvent(new PointerEvent(type, { bubbles: true, clientX: x, clientY: y, pointerId: 1 }));
    at('pointerdown', 300, 100); at('pointermove', 600, 300); at('pointerup', 600, 300);`);
  const size = await app.waitFor(
    `const img = document.querySelector('.report-screenshot-row img'); return img && img.complete && [img.naturalWidth, img.naturalHeight];`,
    { what: "the picked screenshot" },
  );
  assert.deepEqual(size, [300, 200]);
  assert.equal(await app.execute(`return window.__QUILLFERN__.supportEmail;`), "help@notices.example");
  await app.screenshot(join(tmpdir(), "quillfern-report-sheet.png"));
});
