// The saved appearance in the real program: painted by the page's inline
// script before the interface runs, and kept across a restart.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";

import { startApp } from "./lib/app.mjs";

const DARK = { style: "gnome", scheme: "dark", accent: "green" };
const ATTRS = `
const el = document.documentElement;
return ["data-style", "data-accent", "data-scheme", "data-theme"].map((a) => el.getAttribute(a));
`;

// One data folder for both starts, so local storage carries over.
const home = mkdtempSync(join(tmpdir(), "quillfern-appearance-"));
const dataHome = join(home, "data");
mkdirSync(dataHome);
const start = () => startApp({ env: { XDG_DATA_HOME: dataHome } });
const apps = [];
// The program may still be writing its temporary files as it ends; a left
// over scratch folder is no failure of the appearance.
const closeQuietly = (app) =>
  app.close().catch((error) => console.error(`cleanup: ${error.message}`));
after(async () => {
  for (const app of apps) await closeQuietly(app);
  rmSync(home, { recursive: true, force: true });
});

test("a saved dark appearance is painted from the first script and survives a restart", async () => {
  const first = await start();
  apps.push(first);
  if (process.env.QUILLFERN_SHOTS) await first.screenshot(join(process.env.QUILLFERN_SHOTS, "light.png"));
  await first.execute("localStorage.setItem('quillfern.appearance', arguments[0])", [JSON.stringify(DARK)]);
  apps.pop();
  await closeQuietly(first);

  const second = await start();
  apps.push(second);
  if (process.env.QUILLFERN_SHOTS) await second.screenshot(join(process.env.QUILLFERN_SHOTS, "dark.png"));
  assert.deepEqual(await second.execute(ATTRS), ["gnome", "green", "dark", "dark"]);
  assert.equal(await second.execute("return localStorage.getItem('quillfern.appearance')"), JSON.stringify(DARK));
  assert.equal(
    await second.execute("return getComputedStyle(document.body).backgroundColor"),
    "rgb(21, 21, 21)",
  );

  // The page's first script is the inline one, ahead of every style sheet
  // and module script, and the page's security policy lets it run: a copy
  // of it alone paints the saved record again.
  const order = await second.execute(`
    return [...document.head.querySelectorAll("script, link[rel=stylesheet], link[rel=modulepreload]")]
      .map((n) => n.tagName === "SCRIPT" ? (n.src ? "module" : "inline") : n.rel);
  `);
  assert.equal(order[0], "inline");
  assert.equal(order.filter((k) => k === "inline").length, 1);
  const repainted = await second.executeAsync(`
    const done = arguments[arguments.length - 1];
    const blocked = [];
    document.addEventListener("securitypolicyviolation", (e) => blocked.push(e.effectiveDirective));
    const el = document.documentElement;
    for (const a of ["data-style", "data-accent", "data-scheme", "data-theme"]) el.removeAttribute(a);
    const copy = document.createElement("script");
    copy.textContent = document.head.querySelector("script:not([src])").textContent;
    document.head.appendChild(copy);
    setTimeout(() => done({ blocked, attrs: ${JSON.stringify(["data-style", "data-accent", "data-scheme", "data-theme"])}.map((a) => el.getAttribute(a)) }), 100);
  `);
  assert.deepEqual(repainted, { blocked: [], attrs: ["gnome", "green", "dark", "dark"] });
});
