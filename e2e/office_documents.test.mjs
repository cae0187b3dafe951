// The Word, OpenDocument text, Rich Text, e-mail and iWork viewers in the
// real program, with small files made by pandoc and LibreOffice.
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, test } from "node:test";

import { startApp } from "./lib/app.mjs";

const fixtures = resolve(dirname(fileURLToPath(import.meta.url)), "fixtures/office");
const home = mkdtempSync(join(tmpdir(), "quillfern-office-"));
cpSync(fixtures, home, { recursive: true });
const file = (name) => join(home, name);
writeFileSync(file("notes.docx"), "These are plain notes, not a Word document.\n");
const shots = process.env.QUILLFERN_SHOTS;

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
  rmSync(home, { recursive: true, force: true });
});

const waitFor = (script, args = [], what = script, timeoutMs = 30000) => app.waitFor(script, { args, what, timeoutMs });

const open = (path) => app.openDocument(path);

const waitForTitle = (name) =>
  waitFor(
    `return document.querySelector("header.headerbar .headerbar-title")?.textContent.includes(arguments[0])`,
    [name],
    `${name} in the header`,
  );

const STATUS = `return (document.querySelector(".statusbar-info")?.textContent ?? "")`;
const FAILURE = `return (document.querySelector(".viewer-message[role=alert] p")?.textContent ?? "")`;

// What the shown pages hold: their text, headings and link targets (Rich
// Text has no heading elements, its paragraphs are innermost divs).
const PAGES = `
const root = [...document.querySelectorAll(".word-pages:not([hidden])")].find((e) => e.getClientRects().length)?.shadowRoot;
if (!root) return null;
return {
  text: root.textContent,
  headings: [...root.querySelectorAll("h1, h2, [class*=Heading], p, .rtf-page div:not(:has(div))")].map((h) => h.textContent.trim()).filter(Boolean),
  links: [...root.querySelectorAll("a[href]")].map((a) => a.getAttribute("href")),
};`;

for (const [name, label] of [
  ["sample.docx", "Word"],
  ["sample.odt", "OpenDocument Text"],
  ["sample.rtf", "Rich Text"],
]) {
  test(`${name} shows its headings, links and word count`, async () => {
    await open(file(name));
    const pages = await waitFor(PAGES, [], `pages of ${name}`, 30000).catch(async (e) => {
      throw new Error(`${e.message}; failure: ${await app.execute(FAILURE)}`);
    });
    const pagesReady = await waitFor(`${PAGES.replace("return {", "const r = {")}; return r.text.includes("Final paragraph") ? r : null;`);
    assert.ok(pages);
    for (const heading of ["Quarterly Notes", "Links", "Table section"]) {
      assert.ok(pagesReady.headings.includes(heading), `${heading} in ${JSON.stringify(pagesReady.headings)}`);
    }
    assert.ok(pagesReady.links.includes("https://example.org/page"), JSON.stringify(pagesReady.links));
    assert.ok(pagesReady.links.some((l) => l.endsWith("sample.rtf")), JSON.stringify(pagesReady.links));
    const status = await waitFor(
      `${STATUS.replace("return ", "const s = ")}; return s.startsWith(arguments[0]) && /\\d+ words/.test(s) ? s : null;`,
      [label],
    );
    assert.match(status, /\d+ words/);
    if (shots) await app.screenshot(join(shots, `${name}.png`));
  });
}

test("a relative link in a Word document opens the linked file as a document", async () => {
  await open(file("sample.docx"));
  await waitFor(`return !!document.querySelector(".word-pages:not([hidden])")?.shadowRoot?.querySelector('a[href$="sample.rtf"]')`);
  await app.execute(`document.querySelector(".word-pages:not([hidden])").shadowRoot.querySelector('a[href$="sample.rtf"]').click()`);
  await waitForTitle("sample.rtf");
  await waitFor(`return document.querySelector(".word-pages:not([hidden])")?.shadowRoot?.textContent.includes("Quarterly Notes")`);
});

test("a text file named .docx fails with the viewer's text", async () => {
  await open(file("notes.docx"));
  const message = await waitFor(FAILURE);
  assert.match(message, /^This document could not be shown\. \S/);
});

test("an e-mail shows its subject and opens its PDF attachment as a document", async () => {
  await open(file("invoice.eml"));
  const head = await waitFor(`
    const h = document.querySelector(".mail-head h2");
    if (!h || !document.querySelector(".mail-remote")) return null;
    return {
      subject: h.textContent,
      rows: [...document.querySelectorAll(".mail-head dl > div")].map((r) => r.textContent),
      attachments: [...document.querySelectorAll(".mail-attachment")].map((b) => b.textContent),
      remote: document.querySelector(".mail-remote")?.textContent ?? "",
    };`);
  assert.equal(head.subject, "Invoice for December");
  assert.deepEqual(head.rows.map((r) => r.split(/(?<=^From|^To|^Date)/)[0]), ["From", "To", "Date"]);
  assert.match(head.rows[1], /Bob Reader <bob@example\.org>, team@example\.org/);
  assert.equal(head.attachments.length, 1);
  assert.match(head.attachments[0], /^invoice\.pdf/);
  assert.match(head.remote, /Pictures from the web are hidden/);
  // the inline logo shows from the message; the web picture does not load
  const body = await waitFor(`
    const root = document.querySelector(".mail-scroll > div")?.shadowRoot;
    const imgs = root ? [...root.querySelectorAll("img")] : [];
    return imgs.length === 2 && imgs[0].complete ? imgs.map((i) => [i.getAttribute("src") ?? "", i.naturalWidth, i.className]) : null;`);
  assert.match(body[0][0], /^blob:/);
  assert.equal(body[0][1], 120);
  assert.deepEqual(body[1], ["", 0, "mail-held"]);
  assert.match(await waitFor(STATUS), /1 attachment/);
  if (shots) await app.screenshot(join(shots, "invoice.eml.png"));

  await app.execute(`document.querySelector(".mail-attachment").click()`);
  await waitForTitle("invoice.pdf");
  await waitFor(`return !!document.querySelector(".pdf-page canvas, .pdf-canvas")`, [], "the PDF page");
});

test("an iWork package shows its preview picture and its size", async () => {
  await open(file("sample.pages"));
  const status = await waitFor(`${STATUS.replace("return ", "const s = ")}; return s.includes("Preview") ? s : null;`);
  assert.match(status, /Preview 400 × 300 pixels/);
  const note = await app.execute(`return document.querySelector(".iwork-note")?.textContent`);
  assert.equal(note, "This is the preview picture Pages keeps inside the file. Open it in Pages to see all of it.");
  if (shots) await app.screenshot(join(shots, "sample.pages.png"));
});
