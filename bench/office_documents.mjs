// Opening big word-processing documents and e-mail in the real program:
// a 300-page Word and OpenDocument text (made by pandoc and LibreOffice), a Rich Text file
// with pictures and a 20 MB e-mail with attachments. For each: time until
// the first content shows, time until all of it is in, the longest gap
// between animation frames meanwhile, and the program's memory.
// Run after building: node bench/office_documents.mjs [docx odt rtf eml]
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { deflateSync } from "node:zlib";

import { startReturningApp } from "./lib/returning_app.mjs";
import { programMemory } from "../e2e/lib/big_documents.mjs";
import { chosenCases } from "./lib/cases.mjs";

const folder = mkdtempSync(join(tmpdir(), "quillfern-office-bench-"));
const file = (name) => join(folder, name);

const WORDS = "the quick brown fox jumps over a lazy dog while seven wizards quietly judge boxing matches".split(" ");
function paragraph(i, words = 90) {
  const out = [];
  for (let w = 0; w < words; w++) out.push(WORDS[(i * 7 + w * 3) % WORDS.length]);
  return out.join(" ") + ".";
}

/** Markdown of about `pages` pages: a heading every 8 paragraphs, 5 paragraphs a page. */
function bookMarkdown(pages) {
  const out = [];
  for (let i = 0; i < pages * 5; i++) {
    if (i % 8 === 0) out.push(`## Section ${i / 8 + 1}\n`);
    out.push(paragraph(i) + "\n");
  }
  return out.join("\n");
}

/** A PNG of width × height with a gradient, uncompressible enough to weigh something. */
function png(width, height, seed) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc(body));
    return Buffer.concat([len, body, sum]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8;
  header[9] = 2;
  const raw = Buffer.alloc((width * 3 + 1) * height);
  let x = seed * 2654435761;
  for (let y = 0; y < height; y++) {
    raw[y * (width * 3 + 1)] = 0;
    for (let i = 1; i <= width * 3; i++) {
      x = (x * 1103515245 + 12345) >>> 0;
      raw[y * (width * 3 + 1) + i] = (x >>> 24) & 0x3f | (y & 0xc0);
    }
  }
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header), chunk("IDAT", deflateSync(raw)), chunk("IEND", Buffer.alloc(0))]);
}

function makeEml(target) {
  const lines = [
    "From: Big Sender <big@example.org>",
    "To: reader@example.org",
    "Subject: Quarterly archive",
    "Date: Tue, 15 Dec 2026 09:30:00 +0000",
    "MIME-Version: 1.0",
    'Content-Type: multipart/mixed; boundary="b"',
    "",
    "--b",
    "Content-Type: text/html; charset=utf-8",
    "",
    Array.from({ length: 400 }, (_, i) => `<p>${paragraph(i)}</p>`).join("\n"),
  ];
  let size = 0;
  for (let n = 1; size < target; n++) {
    const data = png(700, 700, n).toString("base64").replace(/.{76}/g, "$&\r\n");
    size += data.length;
    lines.push("--b", "Content-Type: image/png", `Content-Disposition: attachment; filename="scan-${n}.png"`, "Content-Transfer-Encoding: base64", "", data);
  }
  lines.push("--b--", "");
  writeFileSync(file("big.eml"), lines.join("\r\n"));
}

const kinds = {
  docx() {
    writeFileSync(file("book.md"), bookMarkdown(300));
    // pandoc writes no page size; LibreOffice's copy has one, as Word's files do
    execFileSync("pandoc", [file("book.md"), "-o", file("book-source.odt")]);
    execFileSync("libreoffice", ["--headless", "--convert-to", "docx", "--outdir", folder, file("book-source.odt")], { stdio: "ignore" });
    return { path: file("book-source.docx"), ready: "words" };
  },
  odt() {
    writeFileSync(file("book.md"), bookMarkdown(300));
    execFileSync("pandoc", [file("book.md"), "-o", file("book.odt")]);
    return { path: file("book.odt"), ready: "words" };
  },
  rtf() {
    const pictures = Array.from({ length: 40 }, (_, n) => {
      writeFileSync(file(`p${n}.png`), png(400, 300, n + 1));
      return `![Figure ${n + 1}](${file(`p${n}.png`)})\n`;
    });
    const md = bookMarkdown(300).split("\n\n");
    const mixed = md.flatMap((p, i) => (i % 40 === 0 && pictures.length ? [p, pictures.shift()] : [p])).join("\n\n");
    writeFileSync(file("pictures.md"), mixed);
    execFileSync("pandoc", ["-s", file("pictures.md"), "-o", file("pictures.rtf")]);
    return { path: file("pictures.rtf"), ready: "words" };
  },
  eml() {
    makeEml(20 * 1024 * 1024);
    return { path: file("big.eml"), ready: "attachments" };
  },
};

// Opens the path and answers {first, done, gap} in milliseconds.
const OPEN = `
const [path, ready, done] = arguments;
for (const old of document.querySelectorAll(".word-desk, .mail-view")) old.dataset.old = "1";
const start = performance.now();
let last = start, gap = 0, first = -1;
const frame = (t) => { gap = Math.max(gap, t - last); last = t; if (!finished) requestAnimationFrame(frame); };
let finished = false;
requestAnimationFrame(frame);
window.__QUILLFERN__.invoke("plugin:event|emit_to", { target: "main", event: "open-paths", payload: [path] });
const poll = () => {
  const now = performance.now();
  const pages = document.querySelector(".word-desk:not([data-old]) .word-pages:not([hidden])");
  const mail = document.querySelector(".mail-view:not([data-old]) .mail-head h2");
  if (first < 0 && ((pages && pages.shadowRoot?.textContent.length > 0) || mail)) first = now - start;
  const status = document.querySelector(".statusbar-info")?.textContent ?? "";
  const failure = document.querySelector(".viewer-message[role=alert] p")?.textContent;
  if (failure) { finished = true; return done({ error: failure }); }
  if (first >= 0 && status.includes(ready)) { finished = true; return done({ first, done: now - start, gap }); }
  if (now - start > 180000) { finished = true; return done({ error: "timed out", status }); }
  setTimeout(poll, 20);
};
poll();
`;

const chosen = chosenCases(kinds);
const app = await startReturningApp();
try {
  await app.session.setTimeouts({ script: 200000 });
  for (const kind of chosen) {
    const { path, ready } = kinds[kind]();
    const size = readFileSync(path).length;
    const before = programMemory(app);
    const r = await app.executeAsync(OPEN, [path, ready]);
    const after = programMemory(app);
    const mb = (n) => (n / 1048576).toFixed(2);
    if (r.error) console.log(`${kind} (${mb(size)} MB): failed: ${JSON.stringify(r)}`);
    else
      console.log(
        `${kind} (${mb(size)} MB): first content ${Math.round(r.first)} ms, all in ${Math.round(r.done)} ms, ` +
          `longest frame gap ${Math.round(r.gap)} ms, memory ${before ? mb(before) : "?"} -> ${after ? mb(after) : "?"} MB`,
      );
  }
} finally {
  await app.close();
  rmSync(folder, { recursive: true, force: true });
}
