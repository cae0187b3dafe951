// Fonts, diagrams and 3D models in the real program: Graphviz and Mermaid
// drawn under the program's security policy, draw.io and Excalidraw by our
// own drawers, a font's names in its own face, and an STL cube through
// WebGL. Nothing that a document names on the network is fetched.
import assert from "node:assert/strict";
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { startApp } from "./lib/app.mjs";

const fixtures = new URL("./fixtures/", import.meta.url).pathname;
const home = mkdtempSync(join(tmpdir(), "quillfern-fdm-"));
const file = (name) => join(home, name);
const shots = process.env.QUILLFERN_SHOTS; // a folder for screenshots to look at

for (const [from, to] of [
  ["diagrams/pipeline.dot", "pipeline.dot"],
  ["diagrams/review.mmd", "review.mmd"],
  ["diagrams/shapes.drawio", "shapes.drawio"],
  ["diagrams/sketch.excalidraw", "sketch.excalidraw"],
  ["fonts/DejaVuSerif-Bold-subset.ttf", "serif.ttf"],
  ["fonts/DejaVuSerif-Bold-subset.woff", "serif.woff"],
  ["models/cube.stl", "cube.stl"],
]) {
  copyFileSync(join(fixtures, from), file(to));
}
writeFileSync(file("broken.dot"), "digraph { a -> ; }\n");
writeFileSync(file("broken.mmd"), "flowchart TD\n  A[Open --> \n");
writeFileSync(file("damaged.ttf"), Buffer.concat([Buffer.from([0, 1, 0, 0, 0, 9]), Buffer.alloc(200, 7)]));
writeFileSync(file("dots.obj"), "v 0 0 0\nv 1 1 1\np 1 2\n");
writeFileSync(file("cloud.ply"), ["ply", "format ascii 1.0", "element vertex 3", "property float x", "property float y", "property float z", "end_header", "0 0 0", "1 0 0", "0 1 0", ""].join("\n"));

// Every request that reaches this server is a document fetching from the network.
const requests = [];
const server = createServer((req, res) => {
  requests.push(req.url);
  res.writeHead(404).end();
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const remote = `http://127.0.0.1:${server.address().port}`;

// A glTF triangle whose buffer lies beside it and whose texture is remote.
const buffer = Buffer.alloc(60);
[0, 0, 0, 1, 0, 0, 0, 1, 0].forEach((v, i) => buffer.writeFloatLE(v, i * 4));
[0, 0, 1, 0, 0, 1].forEach((v, i) => buffer.writeFloatLE(v, 36 + i * 4));
writeFileSync(file("tri.bin"), buffer);
writeFileSync(
  file("tri.gltf"),
  JSON.stringify({
    asset: { version: "2.0" },
    scene: 0,
    scenes: [{ nodes: [0] }],
    nodes: [{ mesh: 0 }],
    meshes: [{ primitives: [{ attributes: { POSITION: 0, TEXCOORD_0: 1 }, material: 0 }] }],
    materials: [{ pbrMetallicRoughness: { baseColorTexture: { index: 0 } } }],
    textures: [{ source: 0 }],
    images: [{ uri: `${remote}/wood.png` }],
    buffers: [{ uri: "tri.bin", byteLength: 60 }],
    bufferViews: [
      { buffer: 0, byteOffset: 0, byteLength: 36 },
      { buffer: 0, byteOffset: 36, byteLength: 24 },
    ],
    accessors: [
      { bufferView: 0, componentType: 5126, count: 3, type: "VEC3", min: [0, 0, 0], max: [1, 1, 0] },
      { bufferView: 1, componentType: 5126, count: 3, type: "VEC2" },
    ],
  }),
);
// A draw.io label that names a remote picture.
writeFileSync(
  file("beacon.drawio"),
  `<mxfile><diagram><mxGraphModel><root><mxCell id="0"/><mxCell id="1" parent="0"/>
   <mxCell id="a" vertex="1" parent="1" style="html=1;" value="&lt;img src=&quot;${remote}/beacon.png&quot;&gt;Hello&lt;br&gt;there"><mxGeometry x="0" y="0" width="120" height="60" as="geometry"/></mxCell>
   </root></mxGraphModel></diagram></mxfile>`,
);

let app;
before(async () => {
  app = await startApp();
  await app.execute(`
    window.__workers = [];
    const PageWorker = window.Worker;
    window.Worker = class extends PageWorker {
      constructor(url, options) {
        super(url, options);
        window.__workers.push(String(url));
      }
    };
    window.__violations = [];
    document.addEventListener("securitypolicyviolation", (e) =>
      window.__violations.push(e.violatedDirective + " " + e.blockedURI));`);
});
after(async () => {
  await app?.close();
  server.close();
  rmSync(home, { recursive: true, force: true });
});

const waitFor = (script, args = [], what = script, timeoutMs = 30000) => app.waitFor(script, { args, what, timeoutMs });

const open = (path) => app.openDocument(path);

async function look(name) {
  if (shots) await app.screenshot(join(shots, `${name}.png`));
}

const FAILURE = `return document.querySelector(".viewer-message[role=alert] p")?.textContent ?? ""`;
/** The viewer's statistics: the texts after the status bar's divider. */
const STATUS = `return [...document.querySelectorAll(".statusbar-info > .divider ~ span")].map((s) => s.textContent).join(" | ")`;

/** The SVG text of the diagram picture now shown. */
const PICTURE = `
  const img = document.querySelector("img.diagram-picture");
  if (!img || !img.complete || img.naturalWidth === 0) return null;
  const bytes = Uint8Array.from(atob(img.src.split(",")[1]), (c) => c.charCodeAt(0));
  return { svg: new TextDecoder().decode(bytes), width: img.width, height: img.height };`;

async function picture(containing) {
  return waitFor(`const p = (() => { ${PICTURE} })(); return p && p.svg.includes(arguments[0]) && p`, [containing], `a picture with ${containing}`);
}

test("a DOT graph is drawn by Graphviz and its source can be shown", async () => {
  await open(file("pipeline.dot"));
  const { svg, width } = await picture("Fetch sources");
  assert.equal((svg.match(/class="node"/g) ?? []).length, 4);
  assert.ok(width > 100);
  assert.match(await waitFor(STATUS), /^\d+ × \d+$/);
  await look("dot");

  await app.execute(`[...document.querySelectorAll('[aria-label="View"] label')].find((l) => l.textContent === "Source").click()`);
  assert.match(await waitFor(`return document.querySelector("pre.diagram-source")?.textContent`), /rankdir=LR/);
  await app.execute(`[...document.querySelectorAll('[aria-label="View"] label')].find((l) => l.textContent === "Diagram").click()`);
  await picture("Fetch sources");
});

test("a DOT file with a syntax error shows Graphviz's message", async () => {
  await open(file("broken.dot"));
  const message = await waitFor(FAILURE);
  assert.match(message, /^This diagram could not be drawn. .*syntax error/i);
});

test("a Mermaid flowchart draws and a broken one leaves nothing in the page", async () => {
  await open(file("review.mmd"));
  // Without HTML labels Mermaid sets each word of a label in a span of its own.
  const { svg } = await picture("Published");
  assert.ok(svg.includes("Draft") && svg.includes("Revise"));
  assert.ok(!svg.includes("<foreignObject"), "labels are SVG text, not HTML");
  await look("mermaid");

  await open(file("broken.mmd"));
  assert.match(await waitFor(FAILURE), /^This diagram could not be drawn. ./);
  const leftovers = await app.execute(
    `return [...document.querySelectorAll('[id*="quillfern-mermaid"], body > svg, body > div[id^="d"]')].map((e) => e.outerHTML.slice(0, 80))`,
  );
  assert.deepEqual(leftovers, []);
});

test("a draw.io file draws its shapes and labels; a label's remote picture is not fetched", async () => {
  await open(file("shapes.drawio"));
  const { svg } = await picture("Order received");
  for (const label of ["In stock?", "Warehouse", "Pack and", "ship", "yes"]) assert.ok(svg.includes(label), label);
  assert.ok(svg.includes("<ellipse") && svg.includes("<polygon") && svg.includes("<polyline"));
  assert.equal(await app.execute(`return !!document.querySelector('[aria-label="View"]')`), false, "no source view");
  await look("drawio");

  await open(file("beacon.drawio"));
  await picture("Hello");
  await open(file("sketch.excalidraw"));
  const sketch = await picture("Idea");
  assert.ok(sketch.svg.includes('transform="rotate('));
  await look("excalidraw");
  assert.deepEqual(requests, []);
});

test("a font shows its names in its own face", async () => {
  for (const [name, ext] of [["serif.ttf", "TTF"], ["serif.woff", "WOFF"]]) {
    await open(file(name));
    const title = await waitFor(`return document.querySelector(".font-title")?.textContent`, [], `${name} title`);
    assert.equal(title, "DejaVu Serif Bold");
    assert.equal(await app.execute(`return document.querySelector(".font-detail").textContent`), `Bold · ${ext} · Version 2.37`);
    assert.equal(await waitFor(STATUS), "84 glyphs | Version 2.37");
    const family = await app.execute(`return getComputedStyle(document.querySelector(".font-title")).fontFamily`);
    const face = family.match(/quillfern-font-\d+/)?.[0];
    assert.ok(face, family);
    assert.equal(await app.execute(`return [...document.fonts].some((f) => f.family.replace(/"/g, "") === arguments[0] && f.status === "loaded")`, [face]), true);
  }
  await look("font");

  await open(file("damaged.ttf"));
  assert.equal(await waitFor(FAILURE), "This font could not be loaded. The file may be damaged or in a format this system can't use.");
});

test("an STL cube shows in WebGL with its triangle count", async () => {
  await open(file("cube.stl"));
  assert.equal(await waitFor(`${STATUS.replace("return ", "const s = ")}; return s.includes("triangle") && s`), "12 triangles");
  assert.equal(await app.execute(`return !!document.querySelector(".model-stage canvas.model-canvas")`), true);
  assert.equal(await app.execute(`return document.querySelector('[aria-label="Reset view"]').disabled`), false);
  await look("stl");
  await app.execute(`document.querySelector('[aria-label="Show wireframe"]').click()`);
  await waitFor(`return document.querySelector('[aria-label="Show solid"]')?.getAttribute("aria-pressed") === "true"`);
  await look("stl-wireframe");
});

test("models: a point cloud, a glTF with a side buffer and a remote texture, an OBJ without shapes", async () => {
  await open(file("cloud.ply"));
  assert.equal(await waitFor(`${STATUS.replace("return ", "const s = ")}; return s.includes("point") && s`), "3 points");

  await open(file("tri.gltf"));
  assert.equal(await waitFor(`${STATUS.replace("return ", "const s = ")}; return s.includes("triangle") && s`), "1 triangle");

  await open(file("dots.obj"));
  assert.equal(await waitFor(FAILURE), "This model could not be shown. There are no 3D shapes in this file.");

  assert.deepEqual(requests, [], "nothing was fetched from the network");
  assert.deepEqual(await app.execute(`return window.__violations`), []);

  // Graphviz and the model parsers were given workers of their own, once each.
  const workers = await app.execute(`return window.__workers.map((u) => u.split("/").pop().split("-")[0])`);
  assert.deepEqual(workers.filter((w) => w === "graphviz.worker" || w === "model.worker").sort(), ["graphviz.worker", "model.worker"]);
});
