import fc from "fast-check";
import { Lexer, Marked } from "marked";
import { describe, expect, it } from "vitest";

import { mayOpenSetextHeading, quickRules, RULE_STARTS } from "./quickRules";

// Markdown made of the characters and fragments the rules look at.
const markdown = fc
  .array(
    fc.constantFrom(
      ..."-*_=#>[]()!<`~|: \t\n\nab".split(""),
      "1.",
      "2)",
      "   ",
      " -",
      "  *",
      "   >",
      " 1.",
      "  <",
      "---",
      "===",
      "<div>",
      "<!--",
      "http://x.y",
      "[a]: /u",
      "![p](i.png)",
      "**b**",
      "- [ ] t",
      "| a | b |\n|---|:-:|",
    ),
    { maxLength: 60 },
  )
  .map((parts) => parts.join(""));

const block = Lexer.rules.block.gfm;
const inline = Lexer.rules.inline.gfm;
// [quick test, the reader's patterns it stands before]
const pairs: [string, (src: string) => boolean, RegExp[]][] = [
  ["lheading", mayOpenSetextHeading, [block.lheading, block.lheadingAfterDef]],
  ["hr", (s) => RULE_STARTS.hr.test(s), [block.hr]],
  ["blockquote", (s) => RULE_STARTS.blockquote.test(s), [block.blockquote]],
  ["list", (s) => RULE_STARTS.list.test(s), [block.list]],
  ["html", (s) => RULE_STARTS.html.test(s), [block.html]],
  ["link", (s) => RULE_STARTS.link.test(s), [inline.link]],
  ["reflink", (s) => RULE_STARTS.reflink.test(s), [inline.reflink, inline.nolink]],
  ["emStrong", (s) => RULE_STARTS.emStrong.test(s), [inline.emStrongLDelim]],
];

describe("quick rule tests", () => {
  it.each(pairs)("%s: holds wherever the reader's pattern matches", (_, quick, patterns) => {
    fc.assert(
      fc.property(markdown, (src) => {
        for (const pattern of patterns) {
          if (new RegExp(pattern.source, pattern.flags.replace(/[gy]/g, "")).test(src)) expect(quick(src)).toBe(true);
        }
      }),
      { numRuns: 3000, seed: 20261218 },
    );
  });

  it("leave the reader's tokens unchanged", () => {
    const quick = new Marked({ gfm: true, tokenizer: quickRules });
    const plain = new Marked({ gfm: true });
    fc.assert(
      fc.property(markdown, (src) => {
        expect(quick.lexer(src)).toEqual(plain.lexer(src));
      }),
      { numRuns: 1000, seed: 20261218 },
    );
  });

  // [source, setext heading possible]
  it.each([
    ["Title\n=====\n", true],
    ["Two\nlines\n---\n", true],
    ["Text\n\n---\n", false],
    ["Text\n   \n===\n", false],
    ["Only a line", false],
    ["---\n", false],
  ])("%j may open a setext heading: %s", (src, may) => {
    expect(mayOpenSetextHeading(src)).toBe(may);
  });
});
