// The PDF and picture viewers in the real program: pages, count, outline,
// links and text of a PDF drawn with an embedded font under the program's
// security policy; the fixed failure texts; the picture's size line.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { startApp } from "./lib/app.mjs";
import { lockPdf, makeLayeredOnlyPsd, makePdf, makePng, makePsd } from "./lib/document_fixtures.mjs";

const home = mkdtempSync(join(tmpdir(), "quillfern-pdf-image-"));
const file = (name) => join(home, name);

const book = file("book.pdf");
writeFileSync(
  book,
  makePdf({
    pages: 3,
    embedFont: join(import.meta.dirname, "fixtures/fonts/DejaVuSerif-Bold-subset.ttf"),
    text: (i) => `Chapter ${i + 1}`,
    outline: [
      { title: "Opening", page: 0, children: [{ title: "Aside without a place" }] },
      { title: "Closing", page: 2 },
    ],
    links: [
      { page: 0, rect: [72, 600, 300, 630], toPage: 1, top: 396 },
      { page: 0, rect: [72, 560, 300, 590], uri: "https://example.org/" },
    ],
  }),
);
lockPdf(book, file("locked.pdf"));
writeFileSync(file("long.pdf"), makePdf({ pages: 500 }));
writeFileSync(file("notes.pdf"), "These are plain notes, not a PDF at all.\n");
writeFileSync(file("red.png"), makePng(40, 30));
writeFileSync(file("badge.svg"), '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="32"><rect width="64" height="32" fill="teal"/></svg>');
writeFileSync(file("sizeless.svg"), '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><circle cx="5" cy="5" r="4"/></svg>');
writeFileSync(file("poster.psd"), makePsd(24, 12));
writeFileSync(file("layers.psd"), makeLayeredOnlyPsd());
writeFileSync(file("broken.png"), Buffer.concat([makePng(8, 8).subarray(0, 40), Buffer.from("not the rest of a picture")]));

let app;
before(async () => {
  app = await startApp();
  // Every refusal of the security policy from here on is recorded.
  await app.execute(`
    window.__violations = [];
    document.addEventListener("securitypolicyviolation", (e) =>
      window.__violations.push(e.violatedDirective + " " + e.blockedURI));`);
});
after(async () => {
  await app?.close();
  rmSync(home, { recursive: true, force: true });
});

/** Polls a page script until it answers something truthy. */
const waitFor = (script, args = [], what = script, timeoutMs = 30000) =>
  app.waitFor(script, { args, what, timeoutMs });

const open = (path) => app.openDocument(path);

const FAILURE = `return (document.querySelector(".viewer-message[role=alert] p")?.textContent ?? "")`;
const STATUS = `return (document.querySelector(".statusbar-info")?.textContent ?? "")`;

test("a PDF shows its pages, count, text layer, outline and links", async () => {
  // The policy in force refuses to evaluate text as script (the refusal
  // of this probe itself is not counted below).
  assert.equal(
    await app.execute(`try { new Function("return 1"); return "evaluated"; } catch (e) { return e.name; }`),
    "EvalError",
  );
  await sleep(200);
  await app.execute(`window.__violations.length = 0`);
  await open(book);
  await waitFor(
    `const c = document.querySelector('.pdf-page[data-page="1"] > canvas.pdf-canvas'); return c && c.width > 0`,
    [],
    "page 1 drawn",
  );
  assert.equal(await app.execute(`return document.querySelector(".pdf-count").textContent`), "1 of 3");
  assert.match(await app.execute(STATUS), /3 pages/);
  assert.equal(await app.execute(`return document.querySelector('[aria-label="Previous page"]').disabled`), true);
  assert.equal(await app.execute(`return document.querySelector('[aria-label="Next page"]').disabled`), false);

  // The first page's title is set in a bold serif font the file carries;
  // its glyphs reach the canvas and its text the selectable layer.
  const page1 = await waitFor(
    `const t = document.querySelector('.pdf-page[data-page="1"] .pdf-text');
     return t?.querySelector(".endOfContent") && t.textContent`,
    [],
    "text layer of page 1",
  );
  assert.match(page1, /Chapter 1/);
  // Dark pixels in the top fifth of a drawn page (its title line), or 0.
  const INK = `
    const c = document.querySelector('.pdf-page[data-page="' + arguments[0] + '"] > canvas.pdf-canvas');
    if (!c || !c.width) return 0;
    const px = c.getContext("2d").getImageData(0, 0, c.width, Math.floor(c.height / 5)).data;
    let dark = 0;
    for (let i = 0; i < px.length; i += 4) if (px[i] < 100) dark++;
    return dark;`;
  const inked = await app.execute(INK, [1]);
  assert.ok(inked > 50, `page 1 has ink at the top (${inked} dark pixels)`);
  // The engine keeps the fonts in a hidden frame's document, so adding them
  // does not restyle the window.
  const fonts = await app.execute(`
    const engineFonts = (doc) => [...(doc?.fonts ?? [])].filter((f) => /^g_d\\d+_f/.test(f.family)).map((f) => f.status);
    return { frame: engineFonts(document.querySelector("iframe.pdf-fonts")?.contentDocument), window: engineFonts(document) };`);
  assert.ok(fonts.frame.includes("loaded"), `the embedded font was loaded (${JSON.stringify(fonts)})`);
  assert.deepEqual(fonts.window, [], "no engine font is added to the window's document");
  // And used: the bold serif title inks far more than page 2's same-length
  // title in a sans font; drawn in a fallback font, the two are alike.
  const sans = await waitFor(`return (() => { ${INK} })()`, [2], "page 2 drawn");
  assert.ok(inked > 1.2 * sans, `page 1's title is drawn in its embedded font (${inked} against ${sans} dark pixels)`);

  // Outline entries in document order, with the pages they lead to.
  await waitFor(`return !document.querySelector('[aria-label="Contents"]')?.disabled`, [], "contents button");
  await app.execute(`document.querySelector('[aria-label="Contents"]').click()`);
  const rows = await waitFor(
    `const rows = [...document.querySelectorAll(".contents-menu .contents-row")];
     return rows.length && rows.map((r) => [r.querySelector(".row-title").textContent, r.querySelector(".contents-page")?.textContent ?? ""])`,
    [],
    "contents rows",
  );
  assert.deepEqual(rows, [
    ["Opening", "1"],
    ["Aside without a place", ""],
    ["Closing", "3"],
  ]);
  await app.execute(`[...document.querySelectorAll(".contents-menu .contents-row")][2].click()`);
  await waitFor(`return document.querySelector(".pdf-count").textContent === "3 of 3"`, [], "3 of 3 after Closing");
  assert.equal(await app.execute(`return document.querySelector('[aria-label="Next page"]').disabled`), true);

  // Back to the top with the keyboard, then through the link on page 1 to
  // the middle of page 2.
  await app.execute(`document.querySelector(".pdf-desk").dispatchEvent(new KeyboardEvent("keydown", { key: "Home", bubbles: true }))`);
  await waitFor(`return document.querySelector(".pdf-count").textContent === "1 of 3"`, [], "1 of 3 after Home");
  const links = await waitFor(
    `const l = [...document.querySelectorAll('.pdf-page[data-page="1"] .pdf-link')]; return l.length === 2 && l.map((a) => a.title)`,
    [],
    "links of page 1",
  );
  assert.deepEqual(links.sort(), ["", "https://example.org/"]);
  await app.execute(`[...document.querySelectorAll('.pdf-page[data-page="1"] .pdf-link')].find((a) => !a.title).click()`);
  await waitFor(`return document.querySelector(".pdf-count").textContent === "2 of 3"`, [], "2 of 3 after the link");
  const offset = await app.execute(`
    const desk = document.querySelector(".pdf-desk");
    const page = document.querySelector('.pdf-page[data-page="2"]');
    return (desk.scrollTop - page.offsetTop) / page.offsetHeight;`);
  assert.ok(Math.abs(offset - 0.5) < 0.02, `the link lands halfway down page 2 (${offset})`);

  assert.deepEqual(await app.execute(`return window.__violations`), []);
});

test("a 500-page PDF mounts and draws only the pages near the reader", async () => {
  await open(file("long.pdf"));
  await waitFor(`return document.querySelector(".pdf-count")?.textContent === "1 of 500"`, [], "1 of 500");
  // Jump to the middle of the document, as a drag of the scroll bar does.
  await app.execute(`
    const desk = document.querySelector(".pdf-desk");
    desk.scrollTop = document.querySelector(".pdf-sheet").offsetHeight / 2;`);
  const count = await waitFor(
    `const t = document.querySelector(".pdf-count").textContent; return t !== "1 of 500" && t`,
    [],
    "the count to follow the scroll",
  );
  const current = Number(count.split(" ")[0]);
  assert.ok(current > 240 && current < 260, `the middle page is current (${count})`);
  await waitFor(
    `const c = document.querySelector('.pdf-page[data-page="${current}"] > canvas.pdf-canvas'); return c && c.width > 0`,
    [],
    `page ${current} drawn`,
  );
  const mounted = await app.execute(`return [...document.querySelectorAll(".pdf-page")].map((p) => Number(p.dataset.page))`);
  assert.ok(mounted.length < 20, `only the keep window is mounted (${mounted.length} pages)`);
  assert.ok(mounted.every((n) => Math.abs(n - current) < 10), `mounted pages lie near page ${current}`);
});

// [file, text shown]
const failures = [
  ["locked.pdf", "This PDF is locked with a password. Quillfern can't open locked PDFs yet."],
  ["notes.pdf", "This file is not a PDF, or it is damaged."],
  ["broken.png", "This picture could not be opened. The file may be damaged."],
  ["layers.psd", "This Photoshop file has no flattened picture. Save it with Maximize Compatibility on."],
];
for (const [name, text] of failures) {
  test(`${name} fails with its fixed text`, async () => {
    await open(file(name));
    await waitFor(`${FAILURE} === arguments[0]`, [text], `the failure text of ${name}`);
  });
}

// [file, statistics entry (null: none), shown width, shown height]
const pictures = [
  ["red.png", "40 \u00d7 30 pixels", 40, 30],
  ["badge.svg", "64 \u00d7 32 pixels", 64, 32],
  ["sizeless.svg", null, 300, 150],
  ["poster.psd", "24 \u00d7 12 pixels", 24, 12],
];
for (const [name, size, width, height] of pictures) {
  test(`${name} shows fitted, with ${size ?? "no size"} in the status bar`, async () => {
    await open(file(name));
    const shown = await waitFor(
      `const img = document.querySelector(".image-picture");
       const mine = arguments[1] ? img?.src.startsWith("blob:") : img?.src.includes(encodeURIComponent(arguments[0]));
       return mine && img.complete && img.style.visibility !== "hidden" && [img.clientWidth, img.clientHeight]`,
      [name, name.endsWith(".psd")],
      `${name} shown`,
    );
    assert.deepEqual(shown, [width, height]);
    const status = await waitFor(`${STATUS}.includes("Image") && ${STATUS.slice(7)}`, [], "the status bar");
    if (size) await waitFor(`${STATUS}.includes(arguments[0])`, [size], size);
    else assert.doesNotMatch(status, /pixels/);
    assert.equal(
      await app.execute(`return document.querySelector('[role="radiogroup"][aria-label="Picture size"] input:checked').value`),
      "fit",
    );
  });
}
