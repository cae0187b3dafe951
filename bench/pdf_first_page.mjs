// How long the first page of a PDF takes to appear in the real program.
//
//   report: a 15-page LibreOffice report named on the command line, from the
//     moment the process began until page 1 is drawn (its canvas in place and
//     a frame after it), in a new installation and in a returning user's
//     window, against the engine alone drawing the same page in a bare
//     WebKitGTK window (bench/lib/bare_window.py) with the same pdfjs-dist.
//     The three are started in turn, each fresh, and compared by medians.
//   long: the first page of a 500-page PDF opened in a running window.
//
// Run after building: node bench/pdf_first_page.mjs [report] [long]
// (QUILLFERN_STARTS sets the fresh starts of each side, default 5;
// QUILLFERN_BEFORE=<another build of the program> adds its two cases to the
// same rotation, for a before-and-after pair under the same load.)
import { copyFileSync, cpSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

import { chosenCases } from "./lib/cases.mjs";
import { reportPdf } from "./lib/report_pdf.mjs";
import { startReturningApp } from "./lib/returning_app.mjs";
import { loadAverage, median, repo, startSideBySide } from "./lib/side_by_side.mjs";
import { makePdf } from "../e2e/lib/document_fixtures.mjs";

const PAGES = 500;
const ROUNDS = 3;
const STARTS = Number(process.env.QUILLFERN_STARTS ?? 5);

const PROGRAM_PAGE = '.pdf-page[data-page="1"] > canvas.pdf-canvas';

/** Opens `path` in the main window and answers the milliseconds until page 1 is drawn. */
const FIRST_PAGE = `
const [path, done] = arguments;
// Pages of a document shown before do not count.
for (const old of document.querySelectorAll(".pdf-desk")) old.dataset.old = "1";
const start = performance.now();
window.__QUILLFERN__.invoke("plugin:event|emit_to", { target: "main", event: "open-paths", payload: [path] });
const poll = () => {
  const canvas = document.querySelector('.pdf-desk:not([data-old]) .pdf-page[data-page="1"] > canvas.pdf-canvas');
  if (canvas && canvas.width > 0) return done(performance.now() - start);
  if (performance.now() - start > 60000) return done(-1);
  requestAnimationFrame(poll);
};
poll();
`;

// The engine alone: page 1 at the scale the program's desk gives a portrait
// A4 page in a new 1040-pixel window, put in place once drawn.
const BARE_PAGE = `<!doctype html>
<html lang="en">
  <head>
    <meta charset="UTF-8" />
    <title>Bare PDF</title>
    <script type="module">
      import { GlobalWorkerOptions, getDocument } from "./pdf.min.mjs";
      GlobalWorkerOptions.workerSrc = "./pdf.worker.min.mjs";
      const pdf = await getDocument({ url: "./report.pdf", isEvalSupported: false }).promise;
      const page = await pdf.getPage(1);
      const viewport = page.getViewport({ scale: 1.25 });
      const canvas = document.createElement("canvas");
      canvas.width = Math.floor(viewport.width);
      canvas.height = Math.floor(viewport.height);
      canvas.id = "page1";
      await page.render({ canvas, viewport }).promise;
      document.body.append(canvas);
    </script>
  </head>
  <body></body>
</html>
`;

/** A data folder as a returning user has it: past the first start's offers. */
async function returningData(root) {
  const app = await startReturningApp();
  try {
    await app.invoke("dismiss_telemetry_notice");
    // Local storage reaches the disk a moment after it is written.
    await sleep(1500);
  } finally {
    await app.session.delete().catch(() => {});
    await app.waitForExit(15000);
  }
  const data = join(root, "returning-data");
  cpSync(app.dataHome, data, { recursive: true });
  await app.close();
  return data;
}

async function report() {
  const pdf = reportPdf();
  const bench = await startSideBySide();
  try {
    const page = join(bench.root, "bare-pdf");
    mkdirSync(page);
    writeFileSync(join(page, "index.html"), BARE_PAGE);
    for (const file of ["pdf.min.mjs", "pdf.worker.min.mjs"]) {
      copyFileSync(join(repo, "node_modules/pdfjs-dist/build", file), join(page, file));
    }
    copyFileSync(pdf, join(page, "report.pdf"));
    const returning = await returningData(bench.root);

    const sides = {
      "pdf.js alone": { command: bench.bare(), args: ["--root", page], selector: "#page1" },
      "new installation": { command: bench.program(), args: [pdf], selector: PROGRAM_PAGE },
      "returning user": { command: bench.program(), args: [pdf], selector: PROGRAM_PAGE, dataFrom: returning },
    };
    const before = process.env.QUILLFERN_BEFORE;
    if (before) {
      sides["before, new"] = { command: [before], args: [pdf], selector: PROGRAM_PAGE };
      sides["before, returning"] = { command: [before], args: [pdf], selector: PROGRAM_PAGE, dataFrom: returning };
    }
    const times = Object.fromEntries(Object.keys(sides).map((name) => [name, []]));
    let late = 0;
    console.log(`first page of a 15-page LibreOffice report, from process start; load average ${loadAverage()}`);
    for (let round = 0; round < STARTS; round++) {
      for (const [name, side] of Object.entries(sides)) {
        const app = await bench.launch(side);
        try {
          const seen = await app.painted(side.selector);
          if (seen.late) late++;
          times[name].push(Math.round(seen.ms));
        } finally {
          await app.close();
        }
      }
    }
    const floor = median(times["pdf.js alone"]);
    for (const [name, list] of Object.entries(times)) {
      const m = median(list);
      const ratio = name === "pdf.js alone" ? "" : `, ${(m / floor).toFixed(2)}x`;
      console.log(`  ${name.padEnd(17)} ${list.join(", ")} ms; median ${m} ms${ratio}`);
    }
    if (late) console.log(`  ${late} start(s) drew before the probe began; those count from the probe`);
    console.log(`  load average after: ${loadAverage()}`);
  } finally {
    await bench.stop();
  }
}

async function long() {
  const folder = mkdtempSync(join(tmpdir(), "quillfern-bench-"));
  const app = await startReturningApp();
  try {
    const times = [];
    for (let round = 0; round < ROUNDS; round++) {
      // A fresh file each round, so every round opens a document anew.
      const file = join(folder, `long-${round}.pdf`);
      writeFileSync(file, makePdf({ pages: PAGES, text: (i) => `Page ${i + 1} of a long document` }));
      const ms = await app.executeAsync(FIRST_PAGE, [file]);
      if (ms < 0) throw new Error(`page 1 of ${file} did not appear within 60 s`);
      times.push(Math.round(ms));
    }
    console.log(`first page of a ${PAGES}-page PDF: ${times.join(" ms, ")} ms (first round loads the engine)`);
  } finally {
    await app.close();
    rmSync(folder, { recursive: true, force: true });
  }
}

const cases = { report, long };
for (const name of chosenCases(cases)) await cases[name]();
