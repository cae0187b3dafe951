// The packages' desktop entry and small icons, from the tools that make
// them; and the program as the Linux package installs it. That part runs
// only when QUILLFERN_PACKAGE_DIR names the packaging step's output and
// QUILLFERN_BIN the program unpacked from its .deb (scripts/test_packages.sh
// does both), with the release's built-in addresses on
// QUILLFERN_PACKAGE_SITE_PORT.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { createHash, generateKeyPairSync, randomBytes, sign } from "node:crypto";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";

import { startApp } from "./lib/app.mjs";
import { assertProgramIcon, programWindows, readWindowIcon, screenshotDisplay } from "./lib/window_icon.mjs";

const packages = process.env.QUILLFERN_PACKAGE_DIR;
const sitePort = Number(process.env.QUILLFERN_PACKAGE_SITE_PORT);
const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const mimeDatabase = "/usr/share/mime/globs2";

/** Runs tools/make_desktop_entry.mjs; gives its exit code, errors and entry. */
function desktopEntry(globs) {
  const dir = mkdtempSync(join(tmpdir(), "quillfern-desktop-"));
  try {
    const out = join(dir, "quillfern.desktop");
    const run = spawnSync(
      "node",
      [
        "tools/make_desktop_entry.mjs",
        "host/config/quillfern.conf.json",
        "host/config/linux/quillfern.desktop",
        "host/config/linux/mime_types.json",
        globs,
        out,
      ],
      { cwd: repo, encoding: "utf8" },
    );
    const entry = existsSync(out) ? readFileSync(out, "utf8") : null;
    const types = entry?.match(/^MimeType=(.*)$/m)?.[1].split(";").filter(Boolean) ?? [];
    return { status: run.status, stderr: run.stderr, entry, types };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** A PNG's pixels as {width, height, rgba} (ImageMagick). */
function pixels(file) {
  const [width, height] = execFileSync("identify", ["-format", "%w %h", file], { encoding: "utf8" })
    .split(" ")
    .map(Number);
  return { width, height, rgba: execFileSync("convert", [file, "-depth", "8", "rgba:-"]) };
}

describe("the desktop entry's types", () => {
  test("claims no other format that shares one of our extensions", () => {
    const { status, stderr, types } = desktopEntry(mimeDatabase);
    assert.equal(status, 0, stderr);
    // [foreign type, our type for the same extension]
    const shared = [
      ["application/pgp-keys", "application/vnd.apple.keynote"],
      ["application/vnd.oasis.opendocument.formula-template", "font/otf"],
      ["application/msword-template", "text/vnd.graphviz"],
      ["application/x-pagemaker", "application/x-perl"],
      ["application/x-tgif", "model/obj"],
      ["text/x-troff-mm", "text/x-objc++src"],
      ["text/vnd.trolltech.linguist", null],
      ["video/mp2t", null],
    ];
    for (const [foreign, ours] of shared) {
      assert.ok(!types.includes(foreign), `MimeType= names ${foreign}`);
      if (ours) assert.ok(types.includes(ours), `MimeType= lacks ${ours}`);
    }
    for (const type of ["application/pdf", "text/markdown", "image/png", "application/epub+zip"]) {
      assert.ok(types.includes(type), `MimeType= lacks ${type}`);
    }
  });

  test("fails on a database type for one of our extensions that no list names", () => {
    const dir = mkdtempSync(join(tmpdir(), "quillfern-globs-"));
    try {
      const globs = join(dir, "globs2");
      writeFileSync(globs, `${readFileSync(mimeDatabase, "utf8")}50:application/x-stranger:*.PDF\n`);
      const { status, stderr, entry } = desktopEntry(globs);
      assert.equal(status, 1);
      assert.match(stderr, /application\/x-stranger \(\.pdf in .*\) is listed neither as ours nor as foreign/);
      assert.equal(entry, null);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

describe("the small icons", () => {
  let out;
  before(() => {
    out = mkdtempSync(join(tmpdir(), "quillfern-icons-"));
    execFileSync(join(repo, "tools/make_icons.sh"), [join(repo, "host/config/icons/icon.svg"), out]);
  });
  after(() => rmSync(out, { recursive: true, force: true }));

  for (const [n, entry] of [
    [16, 0],
    [24, 1],
  ]) {
    test(`${n} px is drawn on whole pixels, not shrunk from the big drawing`, () => {
      const icon = pixels(join(out, "hicolor", `${n}x${n}.png`));
      assert.deepEqual([icon.width, icon.height], [n, n]);
      const alpha = (x, y) => icon.rgba[(y * n + x) * 4 + 3];
      // The tile's edges, one pixel in, are opaque; the pixel outside is clear.
      for (let i = 3; i < n - 3; i++) {
        const edge = [[1, i], [n - 2, i], [i, 1], [i, n - 2]];
        const outside = [[0, i], [n - 1, i], [i, 0], [i, n - 1]];
        for (const [x, y] of edge) assert.equal(alpha(x, y), 255, `alpha at ${x},${y}`);
        for (const [x, y] of outside) assert.equal(alpha(x, y), 0, `alpha at ${x},${y}`);
      }
      let partial = 0;
      for (let i = 3; i < icon.rgba.length; i += 4) if (icon.rgba[i] > 0 && icon.rgba[i] < 255) partial++;
      assert.ok(partial <= 8, `${partial} half-clear pixels, the rounded corners have 8 at most`);

      const shrunk = join(out, `shrunk-${n}.png`);
      const size = String(n);
      execFileSync("rsvg-convert", ["-w", size, "-h", size, join(repo, "host/config/icons/icon.svg"), "-o", shrunk]);
      const big = pixels(shrunk).rgba;
      let differ = 0;
      for (let p = 0; p < n * n; p++) {
        if ([0, 1, 2, 3].some((c) => Math.abs(big[p * 4 + c] - icon.rgba[p * 4 + c]) > 48)) differ++;
      }
      assert.ok(differ > (n * n) / 10, `only ${differ} of ${n * n} pixels differ from the big drawing shrunk`);

      // The Windows icon carries the same picture at this size.
      const ico = execFileSync("convert", [`${join(out, "icon.ico")}[${entry}]`, "-depth", "8", "rgba:-"]);
      assert.ok(ico.equals(icon.rgba), `icon.ico's ${n} px entry is the ${n} px drawing`);
    });
  }
});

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
