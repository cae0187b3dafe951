// Opening a 200-slide presentation full of pictures in the real program: a
// deck written by pandoc from Markdown with a distinct 1024×768 JPEG on
// every slide (and, with "odp", its conversion by LibreOffice). Prints the
// time from the open request to the first progress line and to the slides
// shown, the longest gap between two drawn frames until one second after,
// and the program's memory above the empty window.
// Run after building: node bench/slides.mjs [pptx] [odp]
// With SLIDES_DECK_DIR set, the decks are made there once and kept.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

import { startReturningApp } from "./lib/returning_app.mjs";
import { programMemory } from "../e2e/lib/big_documents.mjs";
import { mb } from "./lib/cases.mjs";

const SLIDES = 200;

/** Writes the deck with pandoc (and LibreOffice for .odp); answers its path. */
function makeDeck(folder, kind) {
  const made = join(folder, `deck.${kind}`);
  if (existsSync(made)) return made;
  const pictures = join(folder, "pictures");
  mkdirSync(pictures, { recursive: true });
  const base = join(pictures, "base.png");
  execFileSync("convert", ["-size", "1024x768", "plasma:fractal", "-blur", "0x1", base]);
  const parts = [];
  for (let i = 1; i <= SLIDES; i++) {
    const picture = join(pictures, `p${i}.jpg`);
    execFileSync("convert", [base, "-roll", `+${i * 5}+${i * 3}`, "-modulate", `100,100,${(i * 7) % 200}`, "-quality", "85", picture]);
    parts.push(`# Picture ${i}\n\n![Plate ${i}](${picture})\n\n::: notes\nNotes for slide ${i}.\n:::\n`);
  }
  const markdown = join(folder, "deck.md");
  writeFileSync(markdown, parts.join("\n"));
  const pptx = join(folder, "deck.pptx");
  execFileSync("pandoc", [markdown, "-o", pptx]);
  if (kind === "pptx") return pptx;
  execFileSync("libreoffice", ["--headless", "--convert-to", "odp", "--outdir", folder, pptx], { stdio: "ignore" });
  return join(folder, "deck.odp");
}

/** Opens the path; answers the time to the progress line, to the slides, and the longest frame gap. */
const OPEN = `
const [path, callback] = arguments;
const start = performance.now();
let last = start, gap = 0, progressAt = -1, shownAt = -1;
window.__QUILLFERN__.invoke("plugin:event|emit_to", { target: "main", event: "open-paths", payload: [path] });
let phase = "reading", gapPhase = "", gapAt = 0;
const frame = () => {
  const now = performance.now();
  if (now - last > gap) (gap = now - last), (gapPhase = phase), (gapAt = now - start);
  last = now;
  if (progressAt >= 0) phase = shownAt >= 0 ? "shown" : "building";
  if (progressAt < 0 && /Loading slide/.test(document.querySelector(".slides-view")?.textContent ?? "")) progressAt = now - start;
  const root = document.querySelector(".slides-host")?.shadowRoot;
  if (shownAt < 0 && root && root.querySelectorAll("section.slides-frame").length === ${SLIDES}) shownAt = now - start;
  if (shownAt >= 0 && now - start > shownAt + 1000) return callback({ progressAt, shownAt, gap, gapPhase, gapAt });
  if (now - start > 170000) return callback({ progressAt, shownAt, gap, gapPhase, gapAt, timedOut: true });
  requestAnimationFrame(frame);
};
requestAnimationFrame(frame);
`;

/** The longest gap between frames over three idle seconds: what the machine's load alone costs. */
const IDLE = `
const callback = arguments[0];
const start = performance.now();
let last = start, gap = 0;
const frame = () => {
  const now = performance.now();
  gap = Math.max(gap, now - last);
  last = now;
  if (now - start > 3000) return callback(gap);
  requestAnimationFrame(frame);
};
requestAnimationFrame(frame);
`;

const kinds = process.argv.slice(2).length > 0 ? process.argv.slice(2) : ["pptx"];
const kept = process.env.SLIDES_DECK_DIR;
const folder = kept ?? mkdtempSync(join(tmpdir(), "quillfern-bench-slides-"));
try {
  for (const kind of kinds) {
    const path = makeDeck(join(folder, kind), kind);
    const app = await startReturningApp();
    try {
      await app.session.setTimeouts({ script: 180000 });
      await sleep(1500);
      const empty = programMemory(app);
      const idle = await app.executeAsync(IDLE);
      const open = await app.executeAsync(OPEN, [path]);
      const memory = programMemory(app);
      console.log(
        `${SLIDES}-slide .${kind} with pictures (${mb(statSync(path).size)} MB): ` +
          `progress ${Math.round(open.progressAt)} ms, slides shown ${Math.round(open.shownAt)} ms, ` +
          `longest frame gap ${Math.round(open.gap)} ms (${open.gapPhase}, ending at ${Math.round(open.gapAt)} ms), memory +${mb(memory - empty)} MB; idle window's longest gap ${Math.round(idle)} ms` +
          (open.timedOut ? " [timed out]" : ""),
      );
    } finally {
      await app.close();
    }
  }
} finally {
  if (!kept) rmSync(folder, { recursive: true, force: true });
}
