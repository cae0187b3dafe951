// How long the first page of a 500-page PDF takes to appear in the real
// program: from asking the main window to open the file until page 1 has
// its drawn canvas. Run after building: node bench/pdf_first_page.mjs
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { startReturningApp } from "./lib/returning_app.mjs";
import { makePdf } from "../e2e/lib/document_fixtures.mjs";

const PAGES = 500;
const ROUNDS = 3;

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
