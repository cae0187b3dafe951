import { describe, expect, it } from "vitest";

import { CODE_EXTENSIONS } from "../viewers/viewerTable";
import { colourCodeBlocks } from "./codeBlocks";
import { colourLines, MAX_LINE_LENGTH } from "./colour";
import { loadFor } from "./engine";
import { GRAMMARS } from "./grammars";
import {
  EXTENSION_LANGUAGES,
  FENCE_LANGUAGES,
  LANGUAGE_IDS,
  languageForExtension,
  languageForFence,
} from "./languages";
import { lineHtml, lineNumbers, tokensHtml, tokenStyle } from "./tokenHtml";

describe("language tables", () => {
  it("maps exactly the code viewer's extensions to 64 of the 66 languages", () => {
    expect(LANGUAGE_IDS).toHaveLength(66);
    expect([...EXTENSION_LANGUAGES.keys()].sort()).toEqual([...CODE_EXTENSIONS].sort());
    expect(EXTENSION_LANGUAGES.size).toBe(99);
    const used = new Set(EXTENSION_LANGUAGES.values());
    expect(used.size).toBe(64);
    expect(LANGUAGE_IDS.filter((id) => !used.has(id))).toEqual(["docker", "nginx"]);
    // 41 extra fence names, two of which (adoc, tex) are extensions already
    expect(FENCE_LANGUAGES.size).toBe(99 + 39);
    for (const lang of FENCE_LANGUAGES.values()) expect(LANGUAGE_IDS).toContain(lang);
  });

  // [extension, language]
  it.each([
    ["ts", "typescript"],
    ["H", "c"],
    ["ndjson", "jsonl"],
    ["mm", "objective-c"],
    ["cmd", "bat"],
    ["edn", "clojure"],
    ["txt", undefined],
    ["dockerfile", undefined],
  ])("extension %s is %s", (ext, lang) => {
    expect(languageForExtension(ext)).toBe(lang);
  });

  // [fence name, language]
  it.each([
    ["JS", "javascript"],
    ["  Python  ", "python"],
    ["node", "javascript"],
    ["c++", "cpp"],
    ["C#", "csharp"],
    ["objc", "objective-c"],
    ["console", "shellscript"],
    ["pwsh", "powershell"],
    ["Dockerfile", "docker"],
    ["makefile", "make"],
    ["protobuf", "proto"],
    ["svg", "xml"],
    ["plist", "xml"],
    ["tex", "latex"],
    ["restructuredtext", "rst"],
    ["golang", "go"],
    // a language id that is neither an extension nor an alias
    ["nginx", "nginx"],
    ["docker", "docker"],
    ["bibtex", "bibtex"],
    ["text", undefined],
    ["docker-compose", undefined],
    ["", undefined],
    ["constructor", undefined],
  ])("fence %j is %s", (name, lang) => {
    expect(languageForFence(name)).toBe(lang);
  });
});

describe("token markup", () => {
  // [token, style]
  it.each([
    [{ content: "x", color: "#D73A49" }, "color:#D73A49;"],
    [{ content: "x", color: "#abc", fontStyle: 1 }, "color:#abc;font-style:italic;"],
    [{ content: "x", fontStyle: 2 }, "font-weight:600;"],
    [{ content: "x", fontStyle: 4 }, "text-decoration:underline;"],
    [{ content: "x", fontStyle: 12 }, "text-decoration:underline line-through;"],
    [{ content: "x", fontStyle: 8 }, "text-decoration: line-through;"],
    [{ content: "x", fontStyle: -1 }, ""],
    [{ content: "x", color: "red" }, ""],
    [{ content: "x", color: "#12345" + "6789" }, ""],
    [{ content: "x", color: "#1;background:url(x)" }, ""],
  ])("%j has style %j", (token, style) => {
    expect(tokenStyle(token)).toBe(style);
  });

  it("escapes token text and leaves unstyled tokens bare", () => {
    expect(
      tokensHtml([
        { content: "a<b>&", color: "#fff" },
        { content: "</span>" },
      ]),
    ).toBe('<span style="color:#fff;">a&lt;b&gt;&amp;</span>&lt;/span&gt;');
  });

  // [tokens, markup when the line is drawn in #24292e]
  it.each([
    [[{ content: "a", color: "#24292E" }], "a"],
    [[{ content: "a", color: "#24292e", fontStyle: 0 }], "a"],
    [[{ content: "a", color: "#24292e", fontStyle: -1 }], "a"],
    [[{ content: "<a>", color: "#24292e" }], "&lt;a&gt;"],
    [[{ content: "a", color: "#24292e", fontStyle: 1 }], '<span style="color:#24292e;font-style:italic;">a</span>'],
    [[{ content: "a", color: "#D73A49" }], '<span style="color:#D73A49;">a</span>'],
    [[{ content: "a" }, { content: "b", color: "#24292e" }, { content: "c", color: "#fff" }], 'ab<span style="color:#fff;">c</span>'],
  ])("tokens %j in a line of the base colour are %j", (tokens, html) => {
    expect(tokensHtml(tokens, "#24292e")).toBe(html);
  });

  // [first, count, numbers]
  it.each([
    [1, 1, "1"],
    [1, 3, "1\n2\n3"],
    [501, 2, "501\n502"],
  ])("numbers %i and on, %i lines", (first, count, numbers) => {
    expect(lineNumbers(first, count)).toBe(numbers);
  });
});

/** The colouring of the whole text at once, as numbered lines. */
async function colourWhole(lines: string[], lang: string): Promise<string> {
  const h = await loadFor(lang, "light");
  const { tokens, fg } = h!.codeToTokens(lines.join("\n"), {
    lang,
    theme: "github-light",
    tokenizeMaxLineLength: MAX_LINE_LENGTH,
  });
  return tokens.map((t, i) => lineHtml(i + 1, tokensHtml(t, fg), lines[i]!.length >= MAX_LINE_LENGTH)).join("");
}

function lineOf(html: string, n: number): string {
  const div = document.createElement("div");
  div.innerHTML = html;
  return div.querySelector(`[data-n="${n}"] .code-src`)!.innerHTML;
}

// Grammars compile on first use; a loaded machine makes that slow.
describe("colourLines", { timeout: 120_000 }, () => {
  it("colours across batch boundaries exactly as the whole text", async () => {
    const lines = Array.from({ length: 1003 }, (_, i) => `int v${i} = ${i}; // c`);
    lines[498] = "int a = 1; /* opened on line 499";
    lines[499] = "  still a comment 500";
    lines[500] = "  int notCode = 501;";
    lines[501] = "  502";
    lines[502] = "closed on 503 */ char *b = \"str";
    lines[999] = "ing\"; int c = 1000;";
    // the first pass compiles the grammar's patterns, so that no line of the
    // compared passes runs into the tokeniser's per-line time limit
    await colourWhole(lines, "c");
    const batched = await colourLines(lines, "c", "light", () => false);
    expect(batched).toBe(await colourWhole(lines, "c"));
    const comment = /^<span style="color:#6A737D;">[^<]*<\/span>$/;
    for (const n of [500, 501, 502]) expect(lineOf(batched!, n)).toMatch(comment);
    expect(lineOf(batched!, 503)).toMatch(/^<span style="color:#6A737D;">closed on 503 \*\/<\/span>/);
    expect(lineOf(batched!, 1003)).toContain("v1002");
  });

  it("leaves lines of 5,000 code units or more uncoloured", async () => {
    const long = "x".repeat(MAX_LINE_LENGTH - 2) + "😀"; // astral counts twice
    const lines = ["int a = 1;", long, `char *s = "${"y".repeat(4986)}";`, "int b = 2;"];
    expect(lines[2]).toHaveLength(4999);
    const html = (await colourLines(lines, "c", "light", () => false))!;
    expect(lineOf(html, 2)).toBe(long);
    // drawn in the view's own colour, not the theme's
    expect(html).toContain('<div class="code-line uncoloured" data-n="2">');
    expect(html).not.toContain('class="code-line uncoloured" data-n="3"');
    expect(lineOf(html, 3)).toContain("<span");
    expect(lineOf(html, 1)).toContain("<span");
    expect(lineOf(html, 4)).toContain("<span");
  });

  it("answers null for an unknown language or cancelled work", async () => {
    expect(await colourLines(["a"], "cobol", "light", () => false)).toBeNull();
    let batches = 0;
    const lines = Array.from({ length: 1500 }, () => "x = 1");
    const cancelled = () => ++batches > 2;
    expect(await colourLines(lines, "python", "dark", cancelled)).toBeNull();
  });

  it("tries a grammar that failed to load again on the next request", async () => {
    const real = GRAMMARS.zig!;
    GRAMMARS.zig = () => Promise.reject(new Error("chunk missing"));
    try {
      await expect(loadFor("zig", "light")).rejects.toThrow("chunk missing");
    } finally {
      GRAMMARS.zig = real;
    }
    expect((await loadFor("zig", "light"))!.getLoadedLanguages()).toContain("zig");
  });

  it("loads every language's grammar", async () => {
    for (const id of LANGUAGE_IDS) {
      const h = await loadFor(id, "dark");
      expect(h, id).not.toBeNull();
      expect(h!.getLoadedLanguages(), id).toContain(id);
    }
  });
});

describe("colourCodeBlocks", { timeout: 120_000 }, () => {
  it("colours named blocks and leaves others plain", async () => {
    const box = document.createElement("div");
    box.innerHTML = [
      '<pre><code class="language-JS">let a = 1;\n</code></pre>',
      '<pre><code class="language-text">let a = 1;</code></pre>',
      '<pre><code class="x language-docker-compose">let a = 1;</code></pre>',
      '<p><code class="language-js">inline</code></p>',
    ].join("");
    await colourCodeBlocks(box, "light");
    const codes = box.querySelectorAll("code");
    expect(codes[0]!.innerHTML).toContain('<span style="color:#D73A49;">let</span>');
    expect(codes[0]!.textContent).toBe("let a = 1;");
    expect(codes[1]!.innerHTML).toBe("let a = 1;");
    expect(codes[2]!.innerHTML).toBe("let a = 1;");
    expect(codes[3]!.innerHTML).toBe("inline");
  });

  it("drops the answer of a run that is no longer current", async () => {
    const box = document.createElement("div");
    box.innerHTML = '<pre><code class="language-py">x = 1</code></pre>';
    await colourCodeBlocks(box, "light", () => false);
    expect(box.querySelector("code")!.innerHTML).toBe("x = 1");
  });
});
