// Large documents in the real program: a 40 MB log, a long source file and a
// long Markdown guide open while the window keeps drawing, and show their
// last lines after scrolling; Markdown tables keep their alignment; a 16-bit
// Photoshop file shows; a sound whose length the web view learns late shows it.
import assert from "node:assert/strict";
import { mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";

import { startApp } from "./lib/app.mjs";
import { makeLog, makeMarkdownGuide, makePython } from "./lib/big_documents.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const home = realpathSync(mkdtempSync(join(tmpdir(), "quillfern-big-")));
const file = (name, content) => {
  const path = join(home, name);
  writeFileSync(path, content);
  return path;
};

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close().catch((error) => console.error(`cleanup: ${error.message}`));
  rmSync(home, { recursive: true, force: true });
});

const waitFor = (script, ok, what, timeoutMs = 120000) => app.waitFor(script, { ok, what, timeoutMs });

/**
 * Opens a document and counts, in the page, the frames drawn while
 * `loading` (a page expression) is true once the document is there.
 */
async function open(path, loading) {
  await app.execute(
    `const [path] = arguments;
     window.__load = { frames: 0, path };
     const mine = window.__load;
     const tick = () => {
       if (window.__load !== mine) return;
       try { if (${loading}) mine.frames++; } catch {}
       requestAnimationFrame(tick);
     };
     requestAnimationFrame(tick);
     window.__QUILLFERN__.invoke("plugin:event|emit_to", { target: "main", event: "open-paths", payload: [path] });
     return true;`,
    [path],
  );
}

/** Scrolls the pane's page to its end until it stays there; answers the page's box. */
const SCROLL_TO_END = `
const page = document.querySelector(".page");
page.scrollTop = page.scrollHeight;
return page.scrollTop > 0 && Math.abs(page.scrollTop + page.clientHeight - page.scrollHeight) < 2;`;

/** Whether an element lies at least partly inside the page's visible box. */
const IN_SIGHT = `
const page = document.querySelector(".page").getBoundingClientRect();
const box = arguments[0].getBoundingClientRect();
return box.height > 0 && box.bottom > page.top && box.top < page.bottom;`;

test("a 40 MB log shows its first screen, keeps drawing, and shows its last line at the end", async () => {
  const lines = 380_000;
  const text = makeLog(lines);
  const path = file("big.log", text);
  const last = text.slice(text.lastIndexOf("\n", text.length - 2) + 1, -1);
  // loading: the log's last line is not in the page yet
  await open(
    path,
    `(() => { const blocks = document.querySelectorAll(".plain .plain-block");
      return !blocks.length || !blocks[blocks.length - 1].textContent.endsWith(${JSON.stringify(last + "\n")}); })()`,
  );
  const first = await waitFor(
    `return document.querySelector("pre.plain > code")?.textContent.slice(0, 40) ?? ""`,
    (t) => t.length > 0,
    "the log's first screen",
  );
  assert.equal(first, text.slice(0, 40));
  await waitFor(
    `return document.querySelector("pre.plain > code").textContent.length`,
    (n) => n === text.length,
    "the whole log in the page",
  );
  const frames = await app.execute("return window.__load.frames");
  assert.ok(frames > 0, "the window drew frames while the log was put in");
  await waitFor(SCROLL_TO_END, Boolean, "the end of the log");
  const end = await waitFor(
    `const blocks = document.querySelectorAll(".plain .plain-block");
     const block = blocks[blocks.length - 1];
     const inSight = (() => { ${IN_SIGHT.replace("arguments[0]", "block")} })();
     return inSight && block.textContent.endsWith(${JSON.stringify(last + "\n")}) ? "ok" : null;`,
    Boolean,
    "the log's last line in sight",
  );
  assert.equal(end, "ok");
  // the status line counts every line once the worker has counted them
  await waitFor(
    `return document.querySelector(".statusbar-info")?.textContent ?? ""`,
    (t) => t.includes("380000 lines"),
    "the line count",
  );
});

test("a long source file is numbered at once, coloured later, and reaches its last line", async () => {
  const lines = 30_000;
  const text = makePython(lines);
  const path = file("long.py", text);
  const colouring = `document.querySelector(".code-view")?.dataset.colours !== "done"`;
  await open(path, colouring);
  const first = await waitFor(
    `return document.querySelector('.code-view .code-line[data-n="1"]')?.textContent ?? null`,
    (t) => t !== null,
    "line 1",
  );
  assert.equal(first, '"""Generated module."""');
  await waitFor(`return !(${colouring})`, Boolean, "every line coloured");
  assert.ok((await app.execute("return window.__load.frames")) > 0, "the window drew frames while colouring");
  // every line is in the page, in order and numbered: the blocks near the
  // screen as line elements, the others as one text each
  const page = await app.execute(
    `const blocks = [...document.querySelectorAll(".code-view .code-block")];
     return {
       text: blocks.map((b) => b.querySelector(".code-text")?.textContent ??
         [...b.querySelectorAll(".code-line")].map((l) => l.textContent).join("\\n")).join("\\n"),
       numbers: blocks.map((b) => b.dataset.numbers).join("\\n"),
     };`,
  );
  assert.ok(page.text === text.slice(0, -1), "the page holds the file's text");
  assert.ok(page.numbers === Array.from({ length: lines }, (_, i) => i + 1).join("\n"), "every line is numbered");
  await waitFor(SCROLL_TO_END, Boolean, "the end of the file");
  const last = await waitFor(
    `const line = document.querySelector('.code-view .code-line[data-n="${lines}"]');
     return line?.querySelector("span[style]") && (() => { ${IN_SIGHT.replace("arguments[0]", "line")} })() ? line.textContent : null;`,
    (t) => t !== null,
    "the last line in sight, coloured",
  );
  assert.equal(last, "print(f1(2)) # last");
});

test("a long Markdown guide renders every part with its headings, coloured code and aligned tables", async () => {
  const text = makeMarkdownGuide(512 * 1024);
  const sections = text.split("\n## Section ").length - 1;
  const path = file("guide.md", text);
  await open(path, `document.querySelectorAll(".markdown h2").length < ${sections}`);
  await waitFor(`return document.querySelector(".markdown h1")?.textContent ?? ""`, (t) => t === "Guide", "the title");
  await waitFor(
    `return document.querySelectorAll(".markdown h2").length`,
    (n) => n === sections,
    "every section",
  );
  assert.ok((await app.execute("return window.__load.frames")) > 0, "the window drew frames while rendering");
  const ids = await app.execute(`return [...document.querySelectorAll(".markdown h2")].slice(-2).map((h) => h.id)`);
  assert.deepEqual(ids, [`section-${sections - 1}`, `section-${sections}`]);
  await waitFor(
    `const codes = document.querySelectorAll(".markdown pre > code");
     return !!codes[codes.length - 1].querySelector("span[style]")`,
    Boolean,
    "the last code block coloured",
  );
  const aligned = await app.execute(
    `const row = document.querySelector(".markdown table tbody tr");
     return [...row.cells].map((c) => getComputedStyle(c).textAlign)`,
  );
  assert.deepEqual(aligned, ["left", "center", "right"]);
});

test("a 16-bit Photoshop file shows its flattened picture", async () => {
  await open(join(here, "../src/viewers/image/fixtures/rgb16.psd"), "false");
  const size = await waitFor(
    `const img = document.querySelector(".image-view img, img.image-picture, .image-stage img");
     return document.querySelector('[role="alert"]')?.textContent ?? (img && img.naturalWidth ? [img.naturalWidth, img.naturalHeight] : null)`,
    Boolean,
    "the picture",
  );
  assert.deepEqual(size, [4, 2]);
});

test("a sound whose length the web view learns late shows that length", async () => {
  await open(join(here, "fixtures/media/late-duration.opus"), "false");
  const played = await app.executeAsync(
    `const done = arguments[0];
     const wait = () => {
       const audio = document.querySelector(".audio-view audio");
       if (!audio || audio.readyState < 1) return setTimeout(wait, 100);
       audio.muted = true;
       audio.addEventListener("ended", () => setTimeout(() => done(audio.duration), 300), { once: true });
       audio.play().catch((e) => done(String(e)));
     };
     wait();`,
  );
  assert.equal(typeof played, "number");
  const seconds = Math.floor(played);
  assert.ok(seconds >= 2, `a length of ${played} s`);
  const meta = await waitFor(`return document.querySelector(".audio-meta")?.textContent ?? ""`, (t) => /·/.test(t), "the length");
  assert.equal(meta, `OPUS · 0:0${seconds}`);
});
