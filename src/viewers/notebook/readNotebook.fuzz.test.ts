import { describe, expect } from "vitest";

import { TOO_DEEP as MARKDOWN_TOO_DEEP } from "../markdown/renderMarkdown";
import { fixture, fuzzReader, nested, text, textFrom } from "../../test/fuzz";
import { type Notebook, TOO_DEEP, readNotebook } from "./readNotebook";

const notebook = JSON.stringify({
  metadata: { language_info: { name: "R" }, kernelspec: { display_name: "R 4" } },
  cells: [
    { cell_type: "markdown", source: ["# Title\n", "![a](attachment:a.png) *x*"], attachments: { "a.png": { "image/png": "iVBO Rw0=" } } },
    { cell_type: "raw", source: "<raw>" },
    {
      cell_type: "code",
      execution_count: 3,
      source: "print(1)",
      outputs: [
        { output_type: "stream", name: "stderr", text: ["\u001b[31mred\u001b[0m\n"] },
        { output_type: "error", ename: "E", evalue: "v", traceback: ["\u001b[1mline"] },
        { output_type: "display_data", data: { "text/html": "<b style='x'>b</b><form></form>", "text/plain": "b" } },
        { output_type: "execute_result", data: { "application/json": { a: [1, { b: null }] }, "image/svg+xml": ["<svg/>"] } },
        { output_type: "display_data", data: { "text/markdown": "## Out", "text/latex": "$x$" } },
      ],
    },
  ],
});

const seeds = [
  notebook,
  text(fixture("src/viewers/notebook/fixtures/hostile.ipynb")),
  JSON.stringify({ worksheets: [{ cells: [{ cell_type: "code", source: "x", outputs: [] }] }] }),
];

const deepJson = `{"cells":[{"cell_type":"code","outputs":[{"output_type":"x","data":{"application/json":${nested("[", "]", 5000)}}}]}]}`;
const deepQuotes = JSON.stringify({ cells: [{ cell_type: "markdown", source: "> ".repeat(2000) + "deep" }] });

describe("notebook reader", () => {
  fuzzReader({
    name: "notebook",
    input: textFrom([...seeds, deepJson, deepQuotes], 64 * 1024),
    runs: 300,
    msPerKb: 20,
    regressions: [
      ["an application/json output 5,000 arrays deep", deepJson],
      ["a Markdown cell of 2,000 nested quotes", deepQuotes],
    ],
    messages: ["The file is not a notebook.", TOO_DEEP, MARKDOWN_TOO_DEEP],
    // a text that is not JSON fails with the parser's own message, as the viewer shows it
    passes: ["SyntaxError"],
    read: (source: string) => readNotebook(source, "/notes"),
    check: (book: Notebook) => {
      expect(book.cells).toBeGreaterThanOrEqual(0);
      expect(typeof book.html).toBe("string");
    },
  });
});
