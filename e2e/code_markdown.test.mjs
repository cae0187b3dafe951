// Code, JSON, Markdown and notebooks in the real program: colours, the JSON
// tree and its switch to text, a picture beside a Markdown file, and cells.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { startApp } from "./lib/app.mjs";

const home = realpathSync(mkdtempSync(join(tmpdir(), "quillfern-code-")));
const file = (name, content) => {
  const path = join(home, name);
  writeFileSync(path, content);
  return path;
};

const source = file("sample.ts", "// the answer\nconst answer: number = 42;\nexport { answer };\n");
const data = file("data.json", '{"id": 12345678901234567890, "name": "quill", "tags": ["a", "b"]}\n');
mkdirSync(join(home, "img"));
// a 1x1 PNG
file("img/dot.png", Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==", "base64"));
const notes = file("notes.md", "# Notes\n\n![dot](img/dot.png)\n\n```python\nprint('hi')\n```\n");
const notebook = file(
  "book.ipynb",
  JSON.stringify({
    metadata: { kernelspec: { display_name: "Python 3", language: "python" } },
    nbformat: 4,
    nbformat_minor: 5,
    cells: [
      { cell_type: "markdown", metadata: {}, source: ["# Analysis\n", "Some **bold** text."] },
      {
        cell_type: "code",
        execution_count: 1,
        metadata: {},
        source: "x = 6 * 7\nprint(x)",
        outputs: [{ output_type: "stream", name: "stdout", text: ["42\n"] }],
      },
    ],
  }),
);

const shots = process.env.QUILLFERN_SHOTS;
let app;
after(async () => {
  await app?.close().catch((error) => console.error(`cleanup: ${error.message}`));
  rmSync(home, { recursive: true, force: true });
});

/** Polls a script in the page until `ok` accepts its answer. */
const waitFor = (script, ok, what, timeoutMs = 20000) => app.waitFor(script, { ok, what, timeoutMs });

/** Shows a document that is open by clicking its row in the sidebar. */
async function show(path) {
  await waitFor(
    `const row = document.querySelector(${JSON.stringify(`.sidebar .doc-row button[title="${path}"]`)});
     row?.click();
     return !!row;`,
    Boolean,
    `sidebar row of ${path}`,
  );
}

const PAGE = `return document.querySelector(".page")?.innerText ?? ""`;

test("code is coloured, JSON shows a tree, Markdown shows its picture, notebooks their cells", async () => {
  app = await startApp({ documents: [source, data, notes, notebook] });

  // TypeScript: numbered lines, coloured once the grammar has run
  await show(source);
  const coloured = await waitFor(
    `return [...document.querySelectorAll(".code-view .code-line")].map((l) => [
       l.dataset.n, l.textContent, l.querySelectorAll('span[style*="color"]').length])`,
    (lines) => lines.length === 3 && lines.every(([, , spans]) => spans > 0),
    "coloured TypeScript",
  );
  assert.deepEqual(
    coloured.map(([n, text]) => [n, text]),
    [
      ["1", "// the answer"],
      ["2", "const answer: number = 42;"],
      ["3", "export { answer };"],
    ],
  );
  if (shots) await app.screenshot(join(shots, "code-typescript.png"));

  // JSON: a tree with the big integer as written, then the text view
  await show(data);
  const tree = await waitFor(
    `return document.querySelector(".json-tree")?.innerText ?? ""`,
    (text) => text.includes('"tags"'),
    "JSON tree",
  );
  assert.match(tree, /12345678901234567890/);
  assert.match(tree, /3 keys/);
  if (shots) await app.screenshot(join(shots, "code-json-tree.png"));
  await app.execute(`document.querySelector('.viewer-toolbar .view-choice input[value="text"]').click()`);
  const text = await waitFor(
    `return document.querySelector(".code-view")?.innerText ?? null`,
    (t) => t !== null,
    "JSON as text",
  );
  assert.match(text, /"id": 12345678901234567890/);
  assert.equal(await app.execute(`return document.querySelector(".json-tree")`), null);
  const wrap = await app.execute(
    `return document.querySelector('.viewer-toolbar button[aria-label="Wrap lines"]')?.getAttribute("aria-pressed")`,
  );
  assert.equal(wrap, "false");

  // Markdown: the picture beside the file loads through the local-file scheme
  await show(notes);
  const picture = await waitFor(
    `const img = document.querySelector(".markdown img");
     return img && { src: img.getAttribute("src"), loaded: img.complete && img.naturalWidth > 0 }`,
    (p) => p?.loaded,
    "Markdown picture",
  );
  assert.ok(picture.src.startsWith("asset://"), picture.src);
  await waitFor(
    `return document.querySelectorAll('.markdown pre code span[style*="color"]').length`,
    (n) => n > 0,
    "coloured code block",
  );
  assert.equal(await app.execute(`return document.querySelector(".markdown h1")?.id`), "notes");
  if (shots) await app.screenshot(join(shots, "markdown.png"));

  // Notebook: its cells, prompts and output
  await show(notebook);
  const cells = await waitFor(
    `return [...document.querySelectorAll(".notebook .notebook-cell")].map((c) => c.innerText.trim())`,
    (list) => list.length === 2,
    "notebook cells",
  );
  assert.match(cells[0], /Analysis/);
  assert.match(cells[1], /In \[1\]:/);
  assert.match(cells[1], /x = 6 \* 7/);
  assert.match(cells[1], /Out \[1\]:\s*42/);
  assert.match(await app.execute(PAGE), /Some bold text\./);
  await waitFor(
    `return document.querySelector(".statusbar-info")?.innerText ?? ""`,
    (t) => /2 cells/.test(t) && /Python 3/.test(t),
    "notebook statistics",
  );
  await waitFor(
    `return document.querySelectorAll('.notebook-source code.language-python span[style*="color"]').length`,
    (n) => n > 0,
    "coloured code cell",
  );
  if (shots) await app.screenshot(join(shots, "notebook.png"));
});

test("deep in a long file, line numbers stay at the left edge when the code scrolls sideways", async () => {
  const long = file(
    "wide.py",
    Array.from({ length: 6000 }, (_, i) => `value_${i} = compute(${"argument, ".repeat(30)}last)`).join("\n") + "\n",
  );
  await app.openDocument(long);
  // 12 blocks of 500 lines, as line elements near the screen, as one text each away from it
  await waitFor(
    `return [...document.querySelectorAll(".code-view")].some((v) => v.childElementCount === 12 &&
       [...v.children].reduce((n, b) => n + (b.querySelector(".code-text")?.textContent.split("\\n").length ??
         b.querySelectorAll(".code-line").length), 0) === 6000)`,
    Boolean,
    "all 6,000 lines",
  );
  const seen = await waitFor(
    `const view = [...document.querySelectorAll(".code-view")].find((v) => v.childElementCount === 12);
     let page = view;
     while (page && !(page.scrollHeight > page.clientHeight + 10 && getComputedStyle(page).overflowY !== "visible")) page = page.parentElement;
     page.scrollTop = page.scrollHeight * 0.55;
     view.scrollLeft = 0;
     const box = view.getBoundingClientRect();
     const shown = page.getBoundingClientRect();
     const line = [...view.querySelectorAll(".code-line")].find((l) => {
       const b = l.getBoundingClientRect();
       return b.top > shown.top + 40 && b.bottom < Math.min(shown.bottom, innerHeight) - 40;
     });
     if (!line) return null;
     const unscrolled = line.getBoundingClientRect().left;
     view.scrollLeft = 600;
     if (view.scrollLeft < 600) return null;
     // the numbers are the column of the line's block (its ::before): find
     // it by hit-testing the left edge
     const block = line.closest(".code-block");
     const hit = document.elementFromPoint(box.left + 4, line.getBoundingClientRect().top + 4);
     return {
       n: Number(line.dataset.n),
       moved: unscrolled - line.getBoundingClientRect().left,
       hit: hit === block && getComputedStyle(block, "::before").position === "sticky",
       near: view.querySelectorAll(".code-block.near").length,
       blocks: view.childElementCount,
     };`,
    (s) => s && s.hit,
    "a line number at the left edge",
  );
  assert.ok(seen.n > 3000, `line ${seen.n} is deep in the file`);
  assert.ok(seen.moved >= 600, "the code itself scrolled");
  assert.ok(seen.near >= 1 && seen.near < seen.blocks / 2, `${seen.near} of ${seen.blocks} blocks keep their numbers in place`);
  if (shots) await app.screenshot(join(shots, "code-wide.png"));
});

test("every line sits beside its number, and copying keeps the empty lines", async () => {
  const lines = Array.from({ length: 700 }, (_, i) => (i % 7 === 6 ? "" : `x_${i + 1} = ${i + 1}  # line ${i + 1}`));
  const path = file("blank_lines.py", lines.join("\n") + "\n");
  await app.openDocument(path);
  const seen = await waitFor(
    `const block = [...document.querySelectorAll(".code-view .code-block")].find((b) =>
       b.querySelector('.code-line[data-n="1"] span[style*="color"]') && b.querySelectorAll(".code-line").length === 500);
     if (!block) return null;
     // the numbers are the block's ::before; a column of the same text shows where they fall
     const column = document.createElement("div");
     column.style.whiteSpace = "pre";
     column.textContent = block.dataset.numbers;
     block.closest(".code-view").append(column);
     const numbers = column.getBoundingClientRect().height;
     column.remove();
     const code = block.querySelector(".code-lines");
     const range = document.createRange();
     range.selectNodeContents(code);
     getSelection().removeAllRanges();
     getSelection().addRange(range);
     const copied = getSelection().toString();
     getSelection().removeAllRanges();
     return { numbers, lines: code.getBoundingClientRect().height, copied };`,
    Boolean,
    "the first block's coloured lines",
  );
  assert.ok(Math.abs(seen.lines - seen.numbers) < 1, `lines ${seen.lines} px high, their numbers ${seen.numbers} px`);
  assert.equal(seen.copied.replace(/\n$/, ""), lines.slice(0, 500).join("\n"));
});
