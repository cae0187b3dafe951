import { describe, expect, it, vi } from "vitest";

import { installFakeHost } from "../../platform/fakeHost";

import hostile from "./fixtures/hostile.ipynb?raw";
import { readNotebook, stripColourCodes } from "./readNotebook";

function page(nb: unknown): HTMLElement {
  const div = document.createElement("div");
  div.innerHTML = readNotebook(JSON.stringify(nb), "/home/u/nb").html;
  return div;
}

// Every sanitiser made here counts the characters it is given.
const sanitised = vi.hoisted(() => ({ calls: 0, chars: 0 }));
vi.mock("../markdown/sanitizer", async (importOriginal) => {
  const real = await importOriginal<typeof import("../markdown/sanitizer")>();
  return {
    ...real,
    createSanitizer: (...args: Parameters<typeof real.createSanitizer>) => {
      const made = real.createSanitizer(...args);
      return {
        ...made,
        sanitize: (html: string, extra?: Parameters<typeof made.sanitize>[1]) => {
          sanitised.calls++;
          sanitised.chars += html.length;
          return made.sanitize(html, extra);
        },
      };
    },
  };
});

const codeCell = (extra: object) => ({ cell_type: "code", source: "x", outputs: [], ...extra });
const plain = { output_type: "execute_result", data: { "text/plain": "7" } };

describe("readNotebook", () => {
  it("keeps a hostile notebook inert", () => {
    const { html, cells, kernel } = readNotebook(hostile, "/home/u/nb");
    expect(cells).toBe(2);
    expect(kernel).toBe("Python 3 <b>");
    const div = document.createElement("div");
    div.innerHTML = html;
    expect(div.querySelector("script, style, iframe, form, input, button, link, meta")).toBeNull();
    expect(div.querySelector("[onerror], [onload], .notebook-html [style]")).toBeNull();
    for (const a of div.querySelectorAll("a")) {
      expect(a.getAttribute("href") ?? "").not.toMatch(/javascript/i);
    }
    // the attachment picture and the output picture, whose data stays inside its attribute
    const pictures = Array.from(div.querySelectorAll("img"), (img) => img.getAttribute("src"));
    expect(pictures).toContain("data:image/png;base64,iVBORw0KGgo=");
    expect(pictures).toContain('data:image/png;base64,AAAA"onerror="window.__bad=1"x="');
    expect(div.querySelector(".notebook-html .keep")?.textContent).toBe("table");
    // a count that is not a number is not written into the markup
    const prompts = Array.from(div.querySelectorAll(".notebook-prompt"), (p) => p.textContent);
    expect(prompts).toEqual(["In [ ]:", ""]);
    expect(div.querySelector(".notebook-stderr")?.textContent).toBe("warn <now>\n");
    expect(div.querySelector(".notebook-error")?.textContent).toBe(
      "ValueError: bad\n<script>x</script>",
    );
    expect(div.querySelector(".notebook-source code")?.textContent).toBe("print('<b>hi</b>')");
  });

  // [execution_count, In prompt, Out prompt]
  it.each([
    [5, "In [5]:", "Out [5]:"],
    [0, "In [0]:", ""],
    [null, "In [ ]:", ""],
    [undefined, "In [ ]:", ""],
  ])("execution count %j gives %j and %j", (count, inPrompt, outPrompt) => {
    const div = page({ cells: [codeCell({ execution_count: count, outputs: [plain] })] });
    const prompts = Array.from(div.querySelectorAll(".notebook-prompt"), (p) => p.textContent);
    expect(prompts).toEqual([inPrompt, outPrompt]);
  });

  it("shows no output row when no output renders", () => {
    const div = page({ cells: [codeCell({ execution_count: 1, outputs: [{ output_type: "x", data: {} }, {}] })] });
    expect(div.querySelectorAll(".notebook-row")).toHaveLength(1);
  });

  // [data bundle, selector of what shows, its text or source]
  it.each([
    [{ "image/png": "iVBO\nRw0=", "text/plain": "<Figure>" }, "img.notebook-picture", "data:image/png;base64,iVBORw0="],
    [{ "text/plain": "x", "image/webp": ["UklG", "Rg=="] }, "img", "data:image/webp;base64,UklGRg=="],
    [{ "image/svg+xml": "<svg>é</svg>" }, "img", "data:image/svg+xml;base64,PHN2Zz7DqTwvc3ZnPg=="],
    [{ "text/html": "<b>bold</b>", "text/plain": "plain" }, ".notebook-html b", "bold"],
    [{ "text/markdown": "## Sub", "text/plain": "p" }, ".markdown h2#sub", "Sub"],
    [{ "text/latex": "$x<1$" }, "pre.notebook-text", "$x<1$"],
    [{ "application/json": { a: [1] } }, "pre.notebook-text", '{\n  "a": [\n    1\n  ]\n}'],
    [{ "text/plain": ["a", "b"] }, "pre.notebook-text", "ab"],
  ])("bundle %j shows %s", (data, selector, want) => {
    const div = page({ cells: [codeCell({ outputs: [{ output_type: "display_data", data }] })] });
    const shown = div.querySelector(`.notebook-outputs ${selector}`);
    expect(shown?.getAttribute("src") ?? shown?.textContent).toBe(want);
    expect(div.querySelectorAll(".notebook-outputs > *")).toHaveLength(1);
  });

  // [metadata, language class, kernel]
  it.each([
    [{ language_info: { name: "R" }, kernelspec: { language: "python" } }, "language-r", "r"],
    [{ kernelspec: { language: "Julia", display_name: "Julia 1.10" } }, "language-julia", "Julia 1.10"],
    [{}, "language-python", "python"],
    [undefined, "language-python", "python"],
  ])("metadata %j colours as %s", (metadata, cls, kernel) => {
    const nb = { metadata, cells: [codeCell({})] };
    expect(page(nb).querySelector(`pre.notebook-source > code.${cls}`)).not.toBeNull();
    expect(readNotebook(JSON.stringify(nb), "/").kernel).toBe(kernel);
  });

  it("keeps local pictures of Markdown cells through the page's sanitiser", () => {
    const host = installFakeHost();
    try {
      const div = page({
        cells: [{ cell_type: "markdown", source: '![a](img/a.png) <img src="asset://localhost/x" onerror="x">' }],
      });
      const pictures = Array.from(div.querySelectorAll("img"));
      expect(pictures.map((img) => img.getAttribute("src"))).toEqual([
        "asset://localhost/" + encodeURIComponent("/home/u/nb/img/a.png"),
        // a local-file address written into the document itself is not kept
        null,
      ]);
      expect(pictures[1]!.hasAttribute("onerror")).toBe(false);
    } finally {
      host.uninstall();
    }
  });

  it("reads markdown, raw and version-3 cells", () => {
    const div = page({
      worksheets: [
        { cells: [{ cell_type: "markdown", source: ["# A ", "title"] }] },
        { cells: [{ cell_type: "raw", source: "<raw>" }, { cell_type: "heading" }] },
      ],
    });
    expect(div.querySelector("section.notebook-markdown.markdown h1#a-title")?.textContent).toBe("A title");
    expect(div.querySelector("section.notebook-cell > pre.notebook-text")?.textContent).toBe("<raw>");
    expect(div.querySelectorAll("section.notebook-code")).toHaveLength(1);
    expect(readNotebook("{}", "/")).toEqual({ html: "", cells: 0, kernel: "python" });
  });

  // [text, message]
  it.each([
    ["{", /JSON/],
    ["null", /not a notebook/],
    ["[1]", /not a notebook/],
  ])("%j cannot be read", (text, message) => {
    expect(() => readNotebook(text, "/")).toThrow(message);
  });

  it("removes terminal colour codes only", () => {
    expect(stripColourCodes("\x1b[1;31mred\x1b[0m [1m \x1b]x")).toBe("red [1m \x1b]x");
  });
});

describe("sanitising", () => {
  it("sanitises each Markdown cell and HTML output once, never the cells again as a whole", () => {
    const quotes = { cell_type: "markdown", source: "> ".repeat(1000) + "deep" };
    const html = codeCell({ outputs: [{ output_type: "display_data", data: { "text/html": "<b>b</b>" } }] });
    sanitised.calls = 0;
    sanitised.chars = 0;
    const { html: markup } = readNotebook(JSON.stringify({ cells: [quotes, html, codeCell({})] }), "/nb");
    expect(sanitised.calls).toBe(2);
    // the 1,000 quotes' markup went through once
    expect(sanitised.chars).toBeLessThan(markup.length);
    expect(markup.match(/<blockquote>/g)).toHaveLength(1000);
  }, 30_000);
});
