// The first document of a kind opened into a running window. For each kind,
// a fresh returning user's window settles for 2.5 s; then one document is
// opened the way the open dialog and the recent list open it, and when it is
// done a second document of the same kind. From each request until 3 s after
// the document is named in the header, two figures: the longest gap between
// animation frames (what the screen shows) and the longest gap between 10 ms
// timer ticks (what the page's thread is free for). Every gap over 100 ms is
// listed with what the page fetched and marked while it lasted.
//
// Run after building: node bench/first_open.mjs [kind ...] (kinds below;
// QUILLFERN_RUNS repeats each kind in a new window, default 1).
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

import { chosenCases } from "./lib/cases.mjs";
import { DURING } from "./lib/open_probe.mjs";
import { reportDocument } from "./lib/report_pdf.mjs";
import { startReturningApp } from "./lib/returning_app.mjs";
import { loadAverage } from "./lib/side_by_side.mjs";
import { makeOneLine, makeWideCsv } from "./lib/wide_tables.mjs";
import { makeMarkdownGuide, makePython } from "../e2e/lib/big_documents.mjs";
import { makePng } from "../e2e/lib/document_fixtures.mjs";

const RUNS = Number(process.env.QUILLFERN_RUNS ?? 1);
const SETTLE_MS = 2500;
const AFTER_NAMED_MS = 3000;
const LIMIT_MS = 120_000;

const folder = mkdtempSync(join(tmpdir(), "quillfern-first-open-"));
const here = (name) => join(folder, name);
const fixture = (path) => new URL(`../e2e/fixtures/${path}`, import.meta.url).pathname;

/** A copy of `source` under `name`, so a second opening is a document of its own. */
function copy(source, name) {
  copyFileSync(source, here(name));
  return here(name);
}

function written(name, data) {
  writeFileSync(here(name), data);
  return here(name);
}

/** Each kind: the first document of the window and a second one after it. */
const KINDS = {
  pdf: () => [copy(reportDocument("pdf"), "report.pdf"), copy(reportDocument("pdf"), "report-again.pdf")],
  pdf1: () => [copy(reportDocument("pdf", { short: true }), "letter.pdf"), copy(reportDocument("pdf"), "report.pdf")],
  docx: () => [copy(reportDocument("docx"), "report.docx"), copy(reportDocument("docx"), "report-again.docx")],
  odt: () => [copy(reportDocument("odt"), "report.odt"), copy(reportDocument("odt"), "report-again.odt")],
  wide2k: () => {
    makeWideCsv(here("wide2k.csv"), 2000, 2000, 3);
    return [here("wide2k.csv"), copy(here("wide2k.csv"), "wide2k-again.csv")];
  },
  wide20k: () => {
    makeWideCsv(here("wide20k.csv"), 20000, 200, 4);
    return [here("wide20k.csv"), copy(here("wide20k.csv"), "wide20k-again.csv")];
  },
  line300k: () => {
    makeOneLine(here("line300k.csv"), 300_000);
    return [here("line300k.csv"), copy(here("line300k.csv"), "line300k-again.csv")];
  },
  picture: () => [written("photo.png", makePng(1600, 1200)), written("photo-again.png", makePng(1600, 1200, [40, 90, 200, 255]))],
  book: () => [copy(fixture("books/lantern.epub"), "lantern.epub"), copy(fixture("books/lantern.epub"), "lantern-again.epub")],
  font: () => [
    copy(fixture("fonts/DejaVuSerif-Bold-subset.ttf"), "serif.ttf"),
    copy(fixture("fonts/DejaVuSerif-Bold-subset.woff"), "serif-again.woff"),
  ],
  archive: () => [copy(fixture("books/sample.zip"), "sample.zip"), copy(fixture("books/sample.tgz"), "sample-again.tgz")],
  code: () => [written("module.py", makePython(400)), written("module-again.py", makePython(600))],
  markdown: () => [written("guide.md", makeMarkdownGuide(20_000)), written("guide-again.md", makeMarkdownGuide(30_000))],
  database: () => [copy(fixture("sheets/shop.db"), "shop.db"), copy(fixture("sheets/shop.db"), "shop-again.db")],
};

/** Page code: opens the path and records both gaps into window.__bench. */
const PROBE = `
const [path, name, afterNamedMs, limitMs] = arguments;
const start = performance.now();
let lastFrame = start, lastTick = start, frameGap = 0, tickGap = 0, namedAt = -1, ended = false;
const gaps = [];
window.__bench = null;
${DURING}
const isNamed = () => !!document.querySelector("header.headerbar .headerbar-title")?.textContent.includes(name);
const note = (kind, from, now) => {
  if (now - from <= 100) return;
  gaps.push({ kind, from: Math.round(from - start), ms: Math.round(now - from), named: namedAt >= 0, during: during(from, now) });
};
const finish = (extra) => {
  if (ended) return;
  ended = true;
  window.__bench = { frameGap, tickGap, namedAt, gaps, ...extra };
};
const check = (now) => {
  if (namedAt < 0 && isNamed()) namedAt = now - start;
  if (namedAt >= 0 && now - start > namedAt + afterNamedMs) finish({});
  else if (now - start > limitMs) finish({ timedOut: true });
};
const frame = () => {
  const now = performance.now();
  frameGap = Math.max(frameGap, now - lastFrame);
  note("frame", lastFrame, now);
  lastFrame = now;
  check(now);
  if (!ended) requestAnimationFrame(frame);
};
const tick = () => {
  const now = performance.now();
  tickGap = Math.max(tickGap, now - lastTick);
  note("timer", lastTick, now);
  lastTick = now;
  check(now);
  if (!ended) setTimeout(tick, 10);
};
performance.mark("bench: open " + name);
window.__QUILLFERN__.invoke("plugin:event|emit_to", { target: "main", event: "open-paths", payload: [path] });
requestAnimationFrame(frame);
setTimeout(tick, 10);
return true;
`;

async function measure(app, path) {
  const name = basename(path);
  await app.execute(PROBE, [path, name, AFTER_NAMED_MS, LIMIT_MS]);
  const end = Date.now() + LIMIT_MS + 60_000;
  while (Date.now() < end) {
    await sleep(250);
    try {
      const answer = await app.execute("return window.__bench");
      if (answer) return answer;
    } catch {
      // the window did not answer in time
    }
  }
  return { frameGap: -1, tickGap: -1, namedAt: -1, gaps: [], timedOut: true };
}

const line = (label, r) =>
  `  ${label.padEnd(28)} frames stopped ${String(Math.round(r.frameGap)).padStart(5)} ms, ` +
  `timers stopped ${String(Math.round(r.tickGap)).padStart(5)} ms, named at ${Math.round(r.namedAt)} ms` +
  (r.timedOut ? " (timed out)" : "");

try {
  console.log(`load average before: ${loadAverage()}`);
  for (const kind of chosenCases(KINDS)) {
    const [first, second] = KINDS[kind]();
    for (let run = 0; run < RUNS; run++) {
      const app = await startReturningApp();
      try {
        await app.waitFor(`return !!document.querySelector("header.headerbar")`, { what: "the main view" });
        await sleep(SETTLE_MS);
        console.log(`${kind}${RUNS > 1 ? ` (run ${run + 1})` : ""}:`);
        for (const [label, path] of [[`first, ${basename(first)}`, first], [`second, ${basename(second)}`, second]]) {
          const r = await measure(app, path);
          console.log(line(label, r));
          for (const g of r.gaps) {
            const where = g.named ? "after named" : "before named";
            console.log(`    ${g.kind} gap ${g.ms} ms at ${g.from} ms (${where})` + (g.during.length ? `: ${g.during.join(", ")}` : ""));
          }
        }
      } finally {
        await app.close();
      }
    }
  }
  console.log(`load average after: ${loadAverage()}`);
} finally {
  rmSync(folder, { recursive: true, force: true });
}
