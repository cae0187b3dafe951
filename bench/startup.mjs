// Cold start to the painted interface, against a bare WebKitGTK window that
// shows one page of about the size of ours, served the same way. Both are
// started alternately, each in fresh data folders, and "painted" means the
// same for both: the page's first contentful paint, once its content is in
// place (the start screen of an empty window, the bare page's text), timed
// from the moment the process began. Nothing of the program's page is
// contentful before its interface is drawn. Where the web view gives no paint
// time, the first frame the probe sees with the content counts.
//
// Run after building: node bench/startup.mjs [starts of each, default 6]
// QUILLFERN_BEFORE=<another build of the program> adds it to the same
// rotation, for a before-and-after pair under the same load.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { loadAverage, median, startSideBySide } from "./lib/side_by_side.mjs";

const STARTS = Number(process.argv[2] ?? 6);

// About the size of the program's page, with text to paint.
const BARE_PAGE = `<!doctype html>
<html lang="en">
  <head>
    <meta charset="UTF-8" />
    <meta name="color-scheme" content="light dark" />
    <meta name="viewport" content="width=device-width, initial-scale=1.0" />
    <title>Bare</title>
    <style>
      body { font: 15px system-ui, sans-serif; margin: 0; display: grid; place-items: center; height: 100vh; }
      main { border: 2px dashed #888; border-radius: 16px; padding: 2.5rem 1.5rem; max-width: 34rem; }
    </style>
  </head>
  <body>
    <main id="painted">
      <h1>Drop any document</h1>
      <p>${"PDFs, Word files, slides, pictures, code and more. It all stays on this computer. ".repeat(12)}</p>
    </main>
  </body>
</html>
`;

const bench = await startSideBySide();
try {
  const page = join(bench.root, "bare-page");
  mkdirSync(page);
  writeFileSync(join(page, "index.html"), BARE_PAGE);

  const sides = {
    bare: { command: bench.bare(), args: ["--root", page], selector: "#painted" },
    program: { command: bench.program(), args: [], selector: ".dropzone" },
  };
  if (process.env.QUILLFERN_BEFORE) {
    sides.before = { command: [process.env.QUILLFERN_BEFORE], args: [], selector: ".dropzone" };
  }
  const times = Object.fromEntries(Object.keys(sides).map((name) => [name, []]));
  let probed = 0;
  console.log(`load average before: ${loadAverage()}`);
  for (let round = 0; round < STARTS; round++) {
    for (const [name, side] of Object.entries(sides)) {
      const app = await bench.launch({ command: side.command, args: side.args });
      try {
        const seen = await app.painted(side.selector);
        if (seen.fcpMs === null) probed++;
        times[name].push(Math.round(seen.fcpMs ?? seen.ms));
      } finally {
        await app.close();
      }
    }
  }
  const bare = median(times.bare);
  console.log(`painted, from process start (${STARTS} fresh starts each):`);
  for (const [name, list] of Object.entries(times)) {
    const m = median(list);
    const ratio = name === "bare" ? "" : `; ${(m / bare).toFixed(2)}x the bare window`;
    console.log(`  ${name.padEnd(8)} ${list.join(", ")} ms; median ${m} ms${ratio}`);
  }
  if (probed) console.log(`${probed} start(s) gave no paint time; those count from the probe's first frame`);
  console.log(`load average after: ${loadAverage()}`);
} finally {
  await bench.stop();
}
