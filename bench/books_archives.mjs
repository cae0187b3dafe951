// Opening big books, comics and archives in the real program: a 50 MB
// EPUB, a 500-page comic, a zip of 100,000 entries and a 1 GB tar (all
// generated here, never committed). For each it prints the time from the
// open request to the first content, the longest gap between two drawn
// frames until one second after that, and the program's memory above the
// empty window.
// Run after building: node bench/books_archives.mjs [epub|comic|zip|tar ...]
// BENCH_TAR_MB sets the tar's size (default 1024).
import { closeSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync, writeSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { fileURLToPath } from "node:url";

import { strToU8, unzipSync, zipSync } from "fflate";

import { makePng } from "../e2e/lib/document_fixtures.mjs";
import { startReturningApp } from "./lib/returning_app.mjs";
import { openProbe, probeResult } from "./lib/open_probe.mjs";
import { programMemory } from "../e2e/lib/big_documents.mjs";
import { chosenCases, mb } from "./lib/cases.mjs";

const fixtures = join(dirname(fileURLToPath(import.meta.url)), "../e2e/fixtures/books");

/** Incompressible bytes, made quickly. */
function noise(length, seed) {
  const out = new Uint8Array(length);
  let x = seed | 1;
  for (let i = 0; i < length; i++) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    out[i] = x & 255;
  }
  return out;
}

/** The pandoc book grown to about 50 MB: 120 more chapters and 44 MB of pictures. */
function makeEpub() {
  const entries = unzipSync(readFileSync(join(fixtures, "lantern.epub")));
  const decode = (name) => new TextDecoder().decode(entries[name]);
  const chapter = decode("EPUB/text/ch002.xhtml");
  let manifest = "";
  let spine = "";
  for (let i = 0; i < 120; i++) {
    entries[`EPUB/text/more${i}.xhtml`] = strToU8(chapter.replaceAll("The Harbour", `Harbour ${i}`));
    manifest += `<item id="more${i}" href="text/more${i}.xhtml" media-type="application/xhtml+xml"/>`;
    spine += `<itemref idref="more${i}"/>`;
  }
  for (let i = 0; i < 44; i++) {
    entries[`EPUB/media/plate${i}.jpg`] = [noise(1024 * 1024, i + 1), { level: 0 }];
    manifest += `<item id="plate${i}" href="media/plate${i}.jpg" media-type="image/jpeg"/>`;
  }
  entries["EPUB/content.opf"] = strToU8(
    decode("EPUB/content.opf").replace("</manifest>", `${manifest}</manifest>`).replace("</spine>", `${spine}</spine>`),
  );
  return zipSync(entries);
}

/** 500 pages of 800 × 1200 pixels. */
function makeComic() {
  const page = makePng(800, 1200, [230, 210, 170, 255]);
  const files = {};
  for (let i = 1; i <= 500; i++) files[`pages/page${i}.png`] = [page, { level: 0 }];
  return zipSync(files);
}

/** 100,000 small files in 1,000 folders. */
function makeZip() {
  const files = {};
  const body = strToU8("a small file\n");
  for (let i = 0; i < 100_000; i++) files[`folder${Math.floor(i / 100)}/file${i}.txt`] = [body, { level: 0 }];
  return zipSync(files);
}

function tarHeader(name, size) {
  const block = Buffer.alloc(512);
  block.write(name, 0);
  block.write("0000644\0", 100);
  block.write("0000000\0", 108);
  block.write("0000000\0", 116);
  block.write(`${size.toString(8).padStart(11, "0")}\0`, 124);
  block.write(`${Math.floor(Date.now() / 1000).toString(8).padStart(11, "0")}\0`, 136);
  block.write("0", 156);
  block.write("ustar\0", 257);
  block.write("00", 263);
  block.fill(0x20, 148, 156);
  let sum = 0;
  for (const b of block) sum += b;
  block.write(`${sum.toString(8).padStart(6, "0")}\0 `, 148);
  return block;
}

/** A tar of BENCH_TAR_MB megabytes: 64 MB files and a thousand small ones. */
function writeTar(file) {
  const total = Number(process.env.BENCH_TAR_MB ?? 1024) * 1024 * 1024;
  const fd = openSync(file, "w");
  const chunk = Buffer.from(noise(8 * 1024 * 1024, 7));
  let written = 0;
  for (let i = 0; i < 1000; i++) {
    writeSync(fd, tarHeader(`small/note${i}.txt`, 13));
    writeSync(fd, Buffer.concat([Buffer.from("a small note\n"), Buffer.alloc(499)]));
    written += 1024;
  }
  for (let i = 0; written < total; i++) {
    const size = 64 * 1024 * 1024;
    writeSync(fd, tarHeader(`big/part${i}.bin`, size));
    for (let at = 0; at < size; at += chunk.length) writeSync(fd, chunk);
    written += 512 + size;
  }
  writeSync(fd, Buffer.alloc(1024));
  closeSync(fd);
  return written;
}

const CASES = {
  epub: {
    name: "big.epub",
    make: makeEpub,
    first: `return document.querySelector(".ebook-progress")?.textContent.endsWith("%")`,
  },
  comic: {
    name: "long.cbz",
    make: makeComic,
    first: `return document.querySelector(".comic-page")?.naturalWidth > 0`,
  },
  zip: {
    name: "many.zip",
    make: makeZip,
    first: `return !!document.querySelector(".archive-entry")`,
  },
  tar: {
    name: "big.tar",
    write: writeTar,
    first: `return !!document.querySelector(".archive-entry")`,
  },
};

const LIMIT_MS = 180_000;

const chosen = chosenCases(CASES);
const folder = mkdtempSync(join(tmpdir(), "quillfern-bench-"));
try {
  for (const key of chosen) {
    const kind = CASES[key];
    const file = join(folder, kind.name);
    let size;
    if (kind.write) size = kind.write(file);
    else {
      const bytes = kind.make();
      writeFileSync(file, bytes);
      size = bytes.length;
    }
    // A fresh program per document, so memory counts from an empty window.
    const app = await startReturningApp();
    try {
      await sleep(1500);
      const empty = programMemory(app);
      await app.execute(openProbe({ first: kind.first, limitMs: LIMIT_MS }), [file]);
      const open = await probeResult(app, LIMIT_MS);
      const memory = programMemory(app);
      console.log(
        `${kind.name} (${mb(size)} MB): first content ${Math.round(open.firstAt)} ms, ` +
          `longest frame gap ${Math.round(open.gap)} ms, memory +${mb(memory - empty)} MB` +
          (open.timedOut ? " [timed out]" : ""),
      );
    } finally {
      await app.close();
      rmSync(file, { force: true });
    }
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}
