// Opening large texts in the real program: a 42 MB log, a 50,000-line
// Python file, a 0.5 MB Markdown guide and a big notebook. For each it prints
// the time to read the text through the bridge, the time from the open
// request to the first screen, the time until the document is done (coloured,
// counted), the longest gap between two drawn frames until one second after
// that, every gap over 100 ms with its phase and what the page timeline
// recorded meanwhile, and the program's memory above the empty window.
// Run after building: node bench/big_text.mjs [log|py|md|ipynb ...]
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

import { startReturningApp } from "./lib/returning_app.mjs";
import { gapLines, openProbe, probeResult } from "./lib/open_probe.mjs";
import { makeLog, makeMarkdownGuide, makeNotebook, makePython, programMemory } from "../e2e/lib/big_documents.mjs";
import { chosenCases, mb } from "./lib/cases.mjs";

// first: the first screen is drawn; done: the document is complete.
const CASES = {
  log: {
    name: "big.log",
    make: () => makeLog(400_000),
    first: `return !!document.querySelector(".plain code") && document.querySelector(".plain").getBoundingClientRect().height > 0`,
    done: `return /line/.test(document.querySelector(".statusbar-info")?.textContent ?? "")`,
  },
  py: {
    name: "big.py",
    make: () => makePython(50_000),
    first: `return !!document.querySelector(".code-view .code-line")`,
    // done: the file's own last line is in the page, coloured; a view that
    // keeps far lines as text and says its colours are all in is scrolled to
    // its end first
    done: `const count = /([\\d,.\\s]+) lines?/.exec(document.querySelector(".statusbar-info")?.textContent ?? "");
      const view = document.querySelector(".code-view");
      if (view?.dataset.colours === "done") view.lastElementChild.scrollIntoView({ block: "end" });
      const ends = document.querySelectorAll(".code-view .code-block:last-child .code-line");
      const last = ends[ends.length - 1];
      return !!count && !!last && last.dataset.n === count[1].replace(/\\D/g, "") &&
        !!last.querySelector(".code-src span[style]")`,
  },
  md: {
    name: "guide.md",
    make: () => makeMarkdownGuide(512 * 1024),
    first: `return !!document.querySelector(".markdown h1")`,
    // done: every part is in and the last code block is coloured
    done: `const codes = document.querySelectorAll(".markdown pre > code");
      return !!document.querySelector(".markdown > [data-rendered]") && codes.length > 0 &&
        !!codes[codes.length - 1].querySelector("span[style]")`,
  },
  ipynb: {
    name: "big.ipynb",
    make: () => makeNotebook(3000),
    first: `return !!document.querySelector(".notebook .notebook-cell")`,
    done: `const codes = document.querySelectorAll(".notebook pre > code");
      return codes.length > 0 && !!codes[codes.length - 1].querySelector("span[style]")`,
  },
};

/** Times `read_text` of the path through the bridge. */
const BRIDGE = `
const [path, done] = arguments;
const start = performance.now();
window.__QUILLFERN__.invoke("read_text", { path }).then(
  (text) => done({ ms: performance.now() - start, length: text.length }),
  (error) => done({ error: String(error) }));
`;

/** The longest a document may take to be done. */
const LIMIT_MS = 240_000;
const chosen = chosenCases(CASES);
const folder = mkdtempSync(join(tmpdir(), "quillfern-bench-"));
try {
  for (const key of chosen) {
    const kind = CASES[key];
    // A fresh program per document, so memory counts from an empty window.
    const app = await startReturningApp();
    try {
      await app.session.setTimeouts({ script: 180000 });
      await measure(app, kind);
    } finally {
      await app.close();
    }
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}

async function measure(app, kind) {
  const file = join(folder, kind.name);
  const text = kind.make();
  writeFileSync(file, text);
  await sleep(1500);
  const empty = programMemory(app);
  const bridge = await app.executeAsync(BRIDGE, [file]);
  if (bridge.error) throw new Error(`read_text failed: ${bridge.error}`);
  await app.execute(openProbe({ first: kind.first, done: kind.done, limitMs: LIMIT_MS }), [file]);
  const open = await probeResult(app, LIMIT_MS);
  const memory = programMemory(app);
  const size = Buffer.byteLength(text);
  console.log(
    `${kind.name} (${mb(size)} MB, ${text.split("\n").length - 1} lines): ` +
      `bridge ${Math.round(bridge.ms)} ms, first screen ${Math.round(open.firstAt)} ms, ` +
      `done ${Math.round(open.doneAt)} ms, longest frame gap ${Math.round(open.gap)} ms, ` +
      `memory +${mb(memory - empty)} MB (${((memory - empty) / size).toFixed(1)} × file)` +
      (open.timedOut ? " [timed out]" : ""),
  );
  for (const line of gapLines(open)) console.log(line);
}
