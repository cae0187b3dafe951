import fc from "fast-check";
import { describe, expect } from "vitest";

import { fuzzReader, textFrom } from "../../test/fuzz";
import { MarkdownParts, TOO_DEEP, segmentMarkdown } from "./renderMarkdown";

const seeds = [
  [
    "---",
    "title: x",
    "---",
    "# Intro",
    "",
    "Text with [a link][ref] and ![pic](img/a.png).",
    "",
    "```js",
    "# not a heading",
    "",
    "```",
    "",
    "<pre>",
    "",
    "raw # text",
    "</pre>",
    "",
    "- item",
    "",
    "  continued",
    "1. one",
    "",
    "> quote",
    "",
    "| a | b |",
    "|---|---|",
    "| 1 | 2 |",
    "",
    "<!-- note",
    "",
    "-->",
    "## Intro",
    "",
    "[ref]: https://example.com",
    "",
  ].join("\n"),
];

/** 970 characters of plain paragraphs: a block after them crosses the end of a part of 1,000. */
const PADDING = ("Plain words of a paragraph that pads the text. ".repeat(4) + "\n\n").repeat(5);
const AFTER = "a paragraph after the block\n\n# Head\n\nmore\n";

/** Every part of the text, rendered a part at a time. */
function render(text: string, segmentChars?: number): { html: string; parts: number; count: number } {
  const parts = new MarkdownParts(text, "/notes", segmentChars);
  let html = "";
  let made = 0;
  while (!parts.done) {
    html += parts.next();
    made++;
  }
  return { html, parts: made, count: parts.count };
}

describe("Markdown part splitter", () => {
  fuzzReader({
    name: "markdown",
    input: fc.tuple(textFrom(seeds, 16 * 1024), fc.integer({ min: 1, max: 200 })),
    runs: 200,
    // the test environment's sanitiser takes about 20 ms per kilobyte of headings
    msPerKb: 100,
    messages: [TOO_DEEP],
    regressions: [
      ["a declaration block with a blank line inside", ["<!A- note\n\n-->\n## Intro\n", 1]],
      ["an instruction block with a blank line inside", ["<?x\n\n?>\n## Intro\n", 1]],
      // the reader takes it for text, so the next fence never closes
      ["a backtick fence line whose info string holds a backtick", [PADDING + "```js```js\n\n```\n\n" + AFTER, 1000]],
      // the web view reads the unfinished tag on into the next part's markup
      [
        "a raw HTML block that leaves a tag unfinished",
        [PADDING + "<p with " + "junk ".repeat(10) + "\n\n```js\ncode\n```\n\n" + AFTER, 1000],
      ],
      ["a raw HTML block that leaves a textarea open", [PADDING + "<p>" + "word ".repeat(10) + "<textarea>\n\n" + AFTER, 1000]],
      // "</pre>" goes into the unfinished tag before it, so the <pre> stays open
      ["a raw <pre> block whose end tag an unfinished tag takes", [PADDING + "<pre>\n<ext\n</pre>\n\n" + AFTER, 1000]],
      // the web view nests everything after it in the <pre> left open
      ["a raw <pre> block that leaves a <pre> open", [PADDING + "<pre>\n<pre>\n</pre>\n\n" + AFTER, 1000]],
      // a part's markup that begins with a comment loses the spaces after it to the web view's parser
      [
        "a comment block with text after it, first in a part",
        [PADDING + "Padding.\n\n".repeat(5) + "<!-- c --> x\n\n" + AFTER, 1],
      ],
    ],
    read: ([text, size]: [string, number]) => {
      const pieces = segmentMarkdown(text, size);
      return { pieces, small: render(text, size), whole: render(text, Number.MAX_SAFE_INTEGER) };
    },
    check: (
      { pieces, small, whole }: { pieces: string[]; small: ReturnType<typeof render>; whole: ReturnType<typeof render> },
      [text, size]: [string, number],
    ) => {
      expect(pieces.join("")).toBe(text);
      expect(pieces.slice(0, -1).every((p) => p.length >= size)).toBe(true);
      expect(small.parts).toBe(small.count);
      // read piece by piece, the document renders as it does read at once
      // (line breaks between blocks aside: a blank line after a table may be kept or not)
      const blocks = (html: string) => html.replace(/>\n+</g, "><");
      expect(blocks(small.html)).toBe(blocks(whole.html));
    },
  });
});
