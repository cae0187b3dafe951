// Big fonts, diagrams and models in the real program: a 5,000-node
// Graphviz graph, a 1,000,000-triangle STL model and a 20 MB font. For each:
// the time until its first content shows, the longest gap between two
// animation frames of the window meanwhile (the window's longest freeze),
// and the program's memory afterwards. Run after building:
//   node bench/fonts_diagrams_models.mjs
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { programMemory } from "../e2e/lib/big_documents.mjs";
import { startReturningApp } from "./lib/returning_app.mjs";

/** A tree of 5,000 boxes, four children to a node. */
function bigGraph(nodes) {
  const lines = ["digraph big {", "  node [shape=box];"];
  for (let i = 1; i < nodes; i++) lines.push(`  n${Math.floor((i - 1) / 4)} -> n${i};`);
  for (let i = 0; i < nodes; i++) lines.push(`  n${i} [label="Node ${i}"];`);
  lines.push("}");
  return lines.join("\n") + "\n";
}

/** A binary STL of a wavy grid with `triangles` triangles (50 bytes each). */
function bigStl(triangles) {
  const side = Math.ceil(Math.sqrt(triangles / 2));
  const out = Buffer.alloc(84 + 50 * triangles);
  out.writeUInt32LE(triangles, 80);
  const z = (x, y) => Math.sin(x / 40) * Math.cos(y / 40) * 20;
  let t = 0;
  const put = (corners) => {
    if (t >= triangles) return;
    const at = 84 + t * 50;
    corners.forEach(([x, y], k) => {
      out.writeFloatLE(x, at + 12 + k * 12);
      out.writeFloatLE(y, at + 16 + k * 12);
      out.writeFloatLE(z(x, y), at + 20 + k * 12);
    });
    t++;
  };
  for (let y = 0; y < side && t < triangles; y++) {
    for (let x = 0; x < side && t < triangles; x++) {
      put([[x, y], [x + 1, y], [x + 1, y + 1]]);
      put([[x, y], [x + 1, y + 1], [x, y + 1]]);
    }
  }
  return out;
}

/** A real font grown to `bytes` with one more table that readers skip. */
function bigFont(source, bytes) {
  const font = readFileSync(source);
  const count = font.readUInt16BE(4);
  const padding = bytes - font.length - 16;
  const out = Buffer.alloc(font.length + 16 + padding);
  font.copy(out, 0, 0, 12);
  out.writeUInt16BE(count + 1, 4);
  const records = [];
  for (let i = 0; i < count; i++) records.push(font.subarray(12 + i * 16, 28 + i * 16));
  records.forEach((record, i) => {
    record.copy(out, 12 + i * 16);
    out.writeUInt32BE(record.readUInt32BE(8) + 16, 12 + i * 16 + 8);
  });
  const pad = Buffer.alloc(16);
  pad.write("zpad", 0, "latin1");
  pad.writeUInt32BE(font.length + 16, 8);
  pad.writeUInt32BE(padding, 12);
  pad.copy(out, 12 + count * 16);
  font.copy(out, 28 + count * 16, 12 + count * 16);
  for (let i = font.length + 16; i < out.length; i++) out[i] = (i * 7919) & 255;
  return out;
}

/** Opens a path; answers the time until `ready` holds and the longest frame gap meanwhile. */
const measure = (ready) => `
const [path] = arguments;
window.__bench = null;
const done = (result) => { window.__bench = result; };
for (const old of document.querySelectorAll(".diagram-picture, .font-title, .model-canvas")) old.dataset.old = "1";
const isReady = () => (${ready});
let last = performance.now();
let worst = 0;
const start = last;
const tick = () => {
  const now = performance.now();
  worst = Math.max(worst, now - last);
  last = now;
  let shown = false;
  try { shown = isReady(); } catch {}
  if (shown) return done({ first: now - start, worst });
  if (now - start > 840000) return done({ first: -1, worst });
  requestAnimationFrame(tick);
};
requestAnimationFrame(tick);
window.__QUILLFERN__.invoke("plugin:event|emit_to", { target: "main", event: "open-paths", payload: [path] });
`;

const folder = mkdtempSync(join(tmpdir(), "quillfern-bench-fdm-"));
const cases = [
  {
    what: "5,000-node Graphviz graph",
    name: "big.dot",
    make: () => bigGraph(5000),
    ready: `(() => { const i = document.querySelector("img.diagram-picture:not([data-old])"); return !!i && i.complete && i.naturalWidth > 0; })()`,
  },
  {
    what: "1,000,000-triangle STL model",
    name: "big.stl",
    make: () => bigStl(1_000_000),
    ready: `[...document.querySelectorAll(".statusbar-info span")].some((s) => /^1\\D?000\\D?000 triangles$/.test(s.textContent))`,
  },
  {
    what: "20 MB font",
    name: "big.ttf",
    make: () => bigFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20 * 1024 * 1024),
    ready: `!!document.querySelector(".font-title:not([data-old])")`,
  },
];

const app = await startReturningApp();
try {
  for (const c of cases) {
    const file = join(folder, c.name);
    writeFileSync(file, c.make());
    await app.execute(measure(c.ready), [file]);
    const result = await app.waitFor("return window.__bench", { what: c.what, timeoutMs: 900000 });
    if (result.first < 0) throw new Error(`${c.what} did not show within 14 minutes`);
    const memory = programMemory(app);
    console.log(
      `${c.what}: first content after ${Math.round(result.first)} ms, longest frame gap ${Math.round(result.worst)} ms, program memory ${memory === null ? "?" : Math.round(memory / 1048576) + " MB"}`,
    );
  }
} finally {
  await app.close();
  rmSync(folder, { recursive: true, force: true });
}
