// The program as the Linux package installs it. Runs only when
// QUILLFERN_PACKAGE_DIR names the packaging step's output and QUILLFERN_BIN
// the program unpacked from its .deb (scripts/test_packages.sh does both),
// with the release's built-in addresses on QUILLFERN_PACKAGE_SITE_PORT.
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { createHash, generateKeyPairSync, randomBytes, sign } from "node:crypto";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import { startApp } from "./lib/app.mjs";
import { assertProgramIcon, programWindows, readWindowIcon, screenshotDisplay } from "./lib/window_icon.mjs";

const packages = process.env.QUILLFERN_PACKAGE_DIR;
const sitePort = Number(process.env.QUILLFERN_PACKAGE_SITE_PORT);

/** A loopback web site that records what it was asked. */
function site(port, answer) {
  const requests = [];
  const server = createServer((req, res) => {
    requests.push(req.url);
    const body = answer(req.url);
    if (body === undefined) {
      res.statusCode = 404;
      res.end();
    } else {
      res.end(body);
    }
  });
  return {
    requests,
    server,
    start: () => new Promise((resolve) => server.listen(port, "127.0.0.1", resolve)),
    stop: () => new Promise((resolve) => server.close(resolve)),
  };
}

/** A minisign signature of `data` by a key that is not the release's. */
function signedByAnotherKey(data) {
  const keys = generateKeyPairSync("ed25519");
  const keyId = randomBytes(8);
  const trusted = "timestamp:1781000000\tfile:other.tar.gz\thashed";
  const signature = sign(null, createHash("blake2b512").update(data).digest(), keys.privateKey);
  const global = sign(null, Buffer.concat([signature, Buffer.from(trusted)]), keys.privateKey);
  return `untrusted comment: signature\n${Buffer.concat([Buffer.from("ED"), keyId, signature]).toString("base64")}\ntrusted comment: ${trusted}\n${global.toString("base64")}\n`;
}

describe("the packaged program", { skip: !packages && "QUILLFERN_PACKAGE_DIR names no packages" }, () => {
  let app;
  let release;
  let manifest;
  let builtIn;
  let decoy;

  before(async () => {
    release = JSON.parse(readFileSync(join(packages, "manifest.json"), "utf8"));
    const update = readdirSync(packages).find((f) => f.endsWith("_linux-x86_64.tar.gz"));
    const updateBytes = readFileSync(join(packages, update));
    // The release is this program's own version; offered as a newer one.
    manifest = { ...release, version: "0.3.0" };
    builtIn = site(sitePort, (url) => {
      if (url === "/manifest.json") return JSON.stringify(manifest);
      if (url === `/${update}`) return updateBytes;
      return undefined;
    });
    decoy = site(0, () => "{}");
    await builtIn.start();
    await decoy.start();
  });

  after(async () => {
    await app?.close();
    await builtIn?.stop();
    await decoy?.stop();
  });

  test("starts and shows its window with its icon", async () => {
    // Every address a user's environment would set points at the decoy.
    const base = `http://127.0.0.1:${decoy.server.address().port}`;
    const overrides = join(tmpdir(), `quillfern-package-settings-${process.pid}.json`);
    writeFileSync(
      overrides,
      JSON.stringify({
        site_base: base,
        analytics_eu: base,
        analytics_us: base,
        update_endpoint: `${base}/manifest.json`,
        update_pubkey: Buffer.from("untrusted comment: other\nRWQAAAAAAAAAAAAA\n").toString("base64"),
      }),
    );
    app = await startApp({ env: { QUILLFERN_SETTINGS: overrides } });
    await app.ready();
    assert.equal(await app.title(), "Quillfern");
    const [window] = programWindows(app.display);
    assertProgramIcon(readWindowIcon(app.display, window));
    screenshotDisplay(app.display, join(tmpdir(), "quillfern-packaged-window.png"));
  });

  test("QUILLFERN_SETTINGS changes none of its built-in addresses or keys", async () => {
    // The automatic update check, 4 s after start, asks the built-in address.
    await app.waitFor("return true", {
      ok: () => builtIn.requests.includes("/manifest.json"),
      what: "the built-in release manifest to be asked",
    });
    assert.deepEqual(decoy.requests, []);
  });

  test("takes a release of the packaging step, checked with its built-in key", async () => {
    const appData = join(app.dataHome, "com.corvalent.quillfern");
    const check = await app.invoke("plugin:updater|check", {});
    assert.ok(check.ok, check.error);
    assert.equal(check.value.version, "0.3.0");

    // Signed with another key: refused before the installer step.
    const good = release.platforms["linux-x86_64"];
    const updateBytes = readFileSync(join(packages, good.url.split("/").pop()));
    manifest.platforms = {
      "linux-x86_64": { ...good, signature: Buffer.from(signedByAnotherKey(updateBytes)).toString("base64") },
    };
    await app.invoke("plugin:updater|check", {});
    const refused = await app.invoke("plugin:updater|download_and_install", { version: "0.3.0" });
    assert.deepEqual(refused, { ok: false, error: "The update was signed with another key." });
    assert.equal(existsSync(join(appData, "installer-runs.jsonl")), false);

    manifest.platforms = release.platforms;
    await app.invoke("plugin:updater|check", {});
    const done = await app.invoke("plugin:updater|download_and_install", { version: "0.3.0" });
    assert.deepEqual(done, { ok: true, value: null });
    const run = JSON.parse(readFileSync(join(appData, "installer-runs.jsonl"), "utf8").trim());
    assert.ok(readFileSync(run.program).equals(updateBytes), "the installer step gets the release's bytes");
  });
});
