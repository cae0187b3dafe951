// Presentations in the real program: a deck written by pandoc and its
// conversion by LibreOffice show their slides, titles in the contents menu
// and speaker notes; a PowerPoint file named .odp fails with the fixed text.
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { startApp } from "./lib/app.mjs";

const fixtures = new URL("./fixtures/slides/", import.meta.url).pathname;
const home = mkdtempSync(join(tmpdir(), "quillfern-slides-"));
const file = (name) => join(home, name);
copyFileSync(join(fixtures, "harbour.pptx"), file("harbour.pptx"));
copyFileSync(join(fixtures, "harbour.odp"), file("harbour.odp"));
copyFileSync(join(fixtures, "harbour.pptx"), file("mislabelled.odp"));

const TITLES = ["Harbour Survey", "Tides and Currents", "Boats in the Harbour", "The Lighthouse"];
const NOTES = ["Mention the storm surge from last winter.", "The trawler count is from the October census."];

let app;
before(async () => {
  app = await startApp();
  // Records whether each worker the page starts answers, to show that the
  // PowerPoint parser runs in its worker under the page's policy.
  await app.execute(`
    window.__workerAnswers = [];
    const Base = window.Worker;
    window.Worker = class extends Base {
      constructor(url, options) {
        super(url, options);
        if (String(url).includes("pptx.worker")) {
          const seen = window.__workerAnswers.push(false) - 1;
          this.addEventListener("message", () => (window.__workerAnswers[seen] = true));
        }
      }
    };`);
});
after(async () => {
  await app?.close();
  rmSync(home, { recursive: true, force: true });
});

const waitFor = (script, args = [], what = script, timeoutMs = 30000) =>
  app.waitFor(script, { args, what, timeoutMs });

const open = (path) => app.openDocument(path);

const ROOT = `document.querySelector(".slides-host")?.shadowRoot`;
const COUNT = `return document.querySelector(".slides-count")?.textContent ?? ""`;
const waitCount = (text) =>
  waitFor(`return document.querySelector(".slides-count")?.textContent === arguments[0]`, [text], `counter ${text}`);

for (const name of ["harbour.pptx", "harbour.odp"]) {
  test(`${name} shows its slides, titles and speaker notes`, async () => {
    await open(file(name));
    const frames = await waitFor(
      `const r = ${ROOT}; const f = r ? [...r.querySelectorAll("section.slides-frame")] : [];
       return f.length > 0 && f.map((s) => s.getAttribute("aria-label"))`,
      [],
      `frames of ${name}`,
    );
    assert.deepEqual(frames, TITLES);
    if (name.endsWith(".pptx")) {
      assert.deepEqual(await app.execute(`return window.__workerAnswers`), [true], "the parser's worker answered");
    }
    assert.equal(await app.execute(COUNT), "1 of 4");
    await waitFor(`return /4 slides/.test(document.querySelector(".statusbar-info")?.textContent ?? "")`, [], "4 slides in the status line");

    // Slides are drawn fitted: the frame has a size and the text is there.
    const drawn = await waitFor(
      `const r = ${ROOT};
       const frame = r.querySelectorAll("section.slides-frame")[1].getBoundingClientRect();
       const view = document.querySelector(".slides-view").getBoundingClientRect();
       return frame.width > 200 && { w: frame.width, h: frame.height, viewW: view.width, text: r.querySelectorAll(".slide")[1].textContent };`,
      [],
      "slides fitted to the view",
    );
    assert.ok(drawn.w > 200 && drawn.w <= drawn.viewW, `frame ${drawn.w}×${drawn.h} fits ${drawn.viewW}`);
    assert.ok(Math.abs(drawn.w / drawn.h - 16 / 9) < 0.02, `16:9 frame (${drawn.w}×${drawn.h})`);
    assert.match(drawn.text, /Morning tide peaks at six/);
    assert.ok(
      await app.execute(`return !!${ROOT}.querySelectorAll(".slide")[3].querySelector("img.slide-picture")`),
      "the picture of the last slide",
    );

    // The contents menu lists the titles with their slide numbers.
    await app.execute(`document.querySelector('[aria-label="Contents"]').click()`);
    const rows = await waitFor(
      `const rows = [...document.querySelectorAll(".contents-menu .contents-row")];
       return rows.length && rows.map((r) => [r.querySelector(".row-title").textContent, r.querySelector(".contents-page").textContent])`,
      [],
      "contents rows",
    );
    assert.deepEqual(rows, TITLES.map((t, i) => [t, String(i + 1)]));
    await app.execute(`document.querySelectorAll(".contents-menu .contents-row")[2].click()`);
    await waitCount("3 of 4");

    // Keys move through the deck.
    await app.execute(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "End" }))`);
    await waitCount("4 of 4");
    assert.equal(await app.execute(`return document.querySelector('[aria-label="Next slide"]').disabled`), true);
    await app.execute(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "Home" }))`);
    await waitCount("1 of 4");

    // Speaker notes show below their frames when asked for.
    const hidden = await app.execute(`return [...${ROOT}.querySelectorAll(".slides-notes-wrap")].map((w) => w.hidden)`);
    assert.deepEqual(hidden, [true, true]);
    await app.execute(`document.querySelector('[aria-label="Show speaker notes"]').click()`);
    const notes = await waitFor(
      `const w = [...${ROOT}.querySelectorAll(".slides-notes-wrap")];
       return w.every((n) => !n.hidden && n.getBoundingClientRect().height > 0) && w.map((n) => n.textContent.trim())`,
      [],
      "notes shown",
    );
    assert.deepEqual(notes, NOTES);
    await app.screenshot(join(process.env.QUILLFERN_SHOTS ?? home, `slides-${name}.png`));
    await app.execute(`document.querySelector('[aria-label="Hide speaker notes"]').click()`);
  });
}

test("a PowerPoint file named .odp fails with the fixed text", async () => {
  await open(file("mislabelled.odp"));
  const message = await waitFor(`return document.querySelector(".viewer-message[role=alert] p")?.textContent`, [], "failure");
  assert.equal(message, "This presentation could not be shown. There is no content.xml in this file.");
});
