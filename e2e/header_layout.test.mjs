// Header and pane bars at the default and the smallest window size: a long
// document name is cut inside its own share, and every control stays inside
// its bar, clear of the title and reachable by the pointer, in every style.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { startApp } from "./lib/app.mjs";
import { makePdf } from "./lib/document_fixtures.mjs";

const home = mkdtempSync(join(tmpdir(), "quillfern-header-"));
const pdf = join(home, "damaged-bad-xref-with-a-rather-long-name-for-a-header.pdf");
writeFileSync(pdf, makePdf({ pages: 3 }));

/** Every control of every bar that breaks the rules, as readable lines. */
const FAULTS = `
const faults = [];
const bars = [...document.querySelectorAll(".content > .headerbar, .pane-bar")];
if (bars.length === 0) faults.push("no bars");
for (const bar of bars) {
  const b = bar.getBoundingClientRect();
  const titleEl = bar.querySelector(".headerbar-title .title, .pane-title");
  const t = titleEl && titleEl.getBoundingClientRect();
  const controls = [...bar.querySelectorAll("button, [role=button], input, select, label")]
    .filter((c) => c.getClientRects().length > 0 && !c.closest("label:not(:scope)")?.isSameNode?.(null));
  for (const c of controls) {
    const r = c.getBoundingClientRect();
    if (r.width === 0 || r.height === 0) continue;
    const name = (c.getAttribute("aria-label") || c.textContent || c.tagName).trim();
    if (r.left < b.left - 0.5 || r.right > b.right + 0.5 || r.top < b.top - 0.5 || r.bottom > b.bottom + 0.5)
      faults.push(name + " lies outside its bar");
    if (t && t.width > 0 && r.left < t.right - 0.5 && r.right > t.left + 0.5 && r.top < t.bottom && r.bottom > t.top)
      faults.push(name + " overlaps the title");
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    if (!hit || !(c === hit || c.contains(hit) || hit.contains(c)))
      faults.push(name + " cannot be clicked");
  }
}
return faults;`;

const ctrl = (key) =>
  `window.dispatchEvent(new KeyboardEvent("keydown", { key: ${JSON.stringify(key)}, ctrlKey: true, bubbles: true, cancelable: true }))`;

let app;
before(async () => {
  app = await startApp({ documents: [pdf] });
  await app.waitFor(`return !!document.querySelector(".content > .headerbar .viewer-toolbar button")`, {
    what: "the PDF viewer's controls in the header",
  });
});
after(async () => {
  await app?.close();
  rmSync(home, { recursive: true, force: true });
});

async function setSize(width, height) {
  await app.session.cmd("POST", "/window/rect", { width, height });
  await app.waitFor(`return window.innerWidth <= ${width} && window.innerHeight <= ${height}`, {
    what: `a ${width} x ${height} window`,
  });
  await sleep(300);
}

test("no control is covered, cut or pushed out, one pane or two, in every style and size", async () => {
  const seen = [];
  for (const split of [false, true]) {
    if (split) {
      await app.execute(ctrl("\\"));
      await app.waitFor(`return document.querySelectorAll(".pane-bar").length === 2`, { what: "two panes" });
    }
    for (const [w, h] of [[1040, 720], [640, 420]]) {
      await setSize(w, h);
      for (const style of ["gnome", "mac", "windows"]) {
        await app.execute(`document.documentElement.setAttribute("data-style", arguments[0])`, [style]);
        await sleep(150);
        const faults = await app.execute(FAULTS);
        if (process.env.QUILLFERN_SHOTS)
          await app.screenshot(join(process.env.QUILLFERN_SHOTS, `header-${split ? "split" : "one"}-${w}-${style}.png`));
        for (const f of faults) seen.push(`${split ? "split" : "one pane"} ${w}x${h} ${style}: ${f}`);
      }
    }
  }
  assert.deepEqual(seen, []);
});
