import { afterEach, describe, expect, it, vi } from "vitest";

import { setHostBridge } from "../../platform";
import { followLink, linkAction } from "./documentLinks";
import { splitFrontMatter } from "./frontMatter";
import { headingOutline } from "./headingOutline";
import { MAX_NESTING, MarkdownParts, PART_CHARS, TOO_DEEP, renderMarkdown, segmentMarkdown } from "./renderMarkdown";
import { createSlugger, slugify } from "./slugger";

describe("front matter", () => {
  // [text, front matter, body]
  it.each([
    ["---\ntitle: A\n---\n# Hi\n", "title: A", "# Hi\n"],
    ["---\r\na: 1\r\nb: 2\r\n...\r\nbody", "a: 1\r\nb: 2", "body"],
    ["---\na: 1\n--- \t\nbody", "a: 1", "body"],
    ["---\na: 1\n---", "a: 1", ""],
    ["---\n---\nbody", "", "body"],
    // no closing line: no front matter, the first line is a rule
    ["---\na: 1\nbody", null, "---\na: 1\nbody"],
    // the closing line must be exactly the fence
    ["---\na: 1\n----\nb\n---x\n", null, "---\na: 1\n----\nb\n---x\n"],
    ["# Title\n---\na\n---\n", null, "# Title\n---\na\n---\n"],
    [" ---\na\n---\n", null, " ---\na\n---\n"],
  ])("%j", (text, frontMatter, body) => {
    expect(splitFrontMatter(text)).toEqual({ frontMatter, body });
  });
});

describe("heading slugs", () => {
  // [heading source, slug]
  it.each([
    ["Intro", "intro"],
    ["  Getting Started  ", "getting-started"],
    ["What's new in 2.0?", "whats-new-in-20"],
    ["snake_case and kebab-case", "snake_case-and-kebab-case"],
    ["Ünïcödé Überschrift 東京", "ünïcödé-überschrift-東京"],
    ["Use <code>x</code> *here*", "use-x-here"],
    ["a\tb", "a-b"],
    ["!!!", "section"],
    ["!!! ???", "-"],
    ["", "section"],
  ])("%j → %j", (source, slug) => {
    expect(slugify(source)).toBe(slug);
  });

  it("numbers repeats per slug maker and never repeats an identifier", () => {
    const slug = createSlugger();
    expect(["Intro", "Intro", "intro", "Intro 1", "?", "!"].map(slug)).toEqual([
      "intro",
      "intro-1",
      "intro-2",
      "intro-1-1",
      "section",
      "section-1",
    ]);
    expect(createSlugger()("Intro")).toBe("intro");
  });
});

function render(text: string, folder: string | null = "/home/u/notes"): HTMLElement {
  const div = document.createElement("div");
  div.innerHTML = renderMarkdown(text, folder);
  return div;
}

describe("renderMarkdown", () => {
  afterEach(() => setHostBridge(undefined));

  it("writes headings with unique identifiers, fresh for every rendering", () => {
    const md = "# Intro\n\nText\n\n## Intro\n\n## Links\n\n### Title *x*\n\n## !!!\n";
    for (let i = 0; i < 2; i++) {
      const html = renderMarkdown(md, null);
      expect(html).toContain('<h1 id="intro">Intro</h1>');
      expect(html).toContain('<h2 id="intro-1">Intro</h2>');
      // names of document properties keep their identifiers
      expect(html).toContain('<h2 id="links">Links</h2>');
      expect(html).toContain('<h3 id="title-x">Title <em>x</em></h3>');
      expect(html).toContain('<h2 id="section">!!!</h2>');
    }
  });

  it("renders the GitHub extensions and fenced code with its language", () => {
    const div = render(
      "| a | b |\n|---|---|\n| 1 | 2 |\n\n- [x] done\n- [ ] open\n\n~~gone~~ www.example.com\n\n```Python\nx = 1\n```\n",
    );
    expect(div.querySelectorAll("table td")).toHaveLength(2);
    expect(div.querySelectorAll('li input[type="checkbox"]')).toHaveLength(2);
    expect(div.querySelector("del")?.textContent).toBe("gone");
    expect(div.querySelector("a")?.getAttribute("href")).toBe("http://www.example.com");
    expect(div.querySelector("pre > code.language-Python")?.textContent).toBe("x = 1\n");
  });

  it("removes scripts, handlers, dangerous links and style elements", () => {
    const div = render(
      [
        "<script>window.bad = 1</script>",
        '<img src="x.png" onerror="window.bad = 1">',
        "<style>body { display: none }</style>",
        '<a href="javascript:alert(1)">j</a>',
        '<iframe src="https://example.com"></iframe>',
        "[md](javascript:alert(1))",
      ].join("\n\n"),
    );
    expect(div.querySelector("script, style, iframe, [onerror]")).toBeNull();
    for (const a of div.querySelectorAll("a")) {
      expect(a.getAttribute("href") ?? "").not.toMatch(/javascript/i);
    }
  });

  // [src, in app, folder, expected src]
  it.each([
    ["img/a.png", true, "C:\\notes", "asset://localhost/" + encodeURIComponent("C:\\notes\\img\\a.png")],
    ["../pics/a%20b.png", true, "/home/u/notes", "asset://localhost/" + encodeURIComponent("/home/u/pics/a b.png")],
    ["C:\\pics\\a.png", true, "/home/u", "asset://localhost/" + encodeURIComponent("C:/pics/a.png")],
    ["https://example.com/a.png", true, "/home/u", "https://example.com/a.png"],
    ["data:image/png;base64,AAAA", true, "/home/u", "data:image/png;base64,AAAA"],
    ["img/a.png", false, "/home/u", "img/a.png"],
    ["img/a.png", true, null, "img/a.png"],
  ])("picture %s (in app %s, folder %s) → %s", (src, app, folder, want) => {
    if (app) setHostBridge({ label: "main", invoke: vi.fn(), listen: vi.fn() });
    const div = render(`![p](${src.replace(/\\/g, "\\\\")})`, folder);
    expect(div.querySelector("img")?.getAttribute("src")).toBe(want);
  });

  it("keeps links that name a drive path", () => {
    const div = render("[b](C:\\\\notes\\\\b.md) [c](D:/c.md)");
    expect(Array.from(div.querySelectorAll("a"), (a) => a.getAttribute("href"))).toEqual([
      "C:%5Cnotes%5Cb.md",
      "D:/c.md",
    ]);
  });

  it("renders a long document in parts, read piece by piece, as the whole text at once", () => {
    setHostBridge({ label: "main", invoke: vi.fn(), listen: vi.fn() });
    const section = (i: number) =>
      `## Usage\n\nSee [the notes][notes] and ![p](img/${i}.png).\n\n| a | b |\n|:--|--:|\n| ${i} | x |\n\n` +
      "```py\nx = 1\n\n# not a heading\n```\n\n- one\n\n- two\n\n  more of two\n\n" +
      "Words and more words. ".repeat(40) + "\n\n";
    const text = Array.from({ length: 60 }, (_, i) => section(i)).join("") + "[notes]: ../notes.md\n";
    const parts = new MarkdownParts(text, "/home/u/doc");
    expect(parts.count).toBeGreaterThan(text.length / PART_CHARS - 1);
    const pieces: string[] = [];
    while (!parts.done) pieces.push(parts.next());
    expect(pieces).toHaveLength(parts.count);

    const atOnce = new MarkdownParts(text, "/home/u/doc", Infinity);
    expect(atOnce.count).toBe(1);
    expect(pieces.join("")).toBe(atOnce.next());
    // identifiers count on across parts; a definition at the end serves every part
    expect(pieces.join("")).toContain('id="usage-59"');
    expect(pieces[0]).toContain('href="../notes.md"');
  });

  it.each([
    ["a heading line", "para\n# A\ntext\n", ["para\n", "# A\ntext\n"]],
    ["a new block after a blank line", "para\n\nnext\n", ["para\n\n", "next\n"]],
    ["no list item", "- a\n\n- b\n", ["- a\n\n- b\n"]],
    ["no indented line", "- a\n\n  b\n", ["- a\n\n  b\n"]],
    ["nothing in a fence", "```\nx\n\n# y\n```\n# z\n", ["```\nx\n\n# y\n```\n", "# z\n"]],
    ["nothing in raw HTML", "<pre>\nx\n\ny\n</pre>\n\nz\n", ["<pre>\nx\n\ny\n</pre>\n\n", "z\n"]],
    ["a backtick line with a backtick after it, which opens no fence", "```js```js\n\n```\nx\n\n# y\n", ["```js```js\n\n", "```\nx\n\n# y\n"]],
    ["nothing in a tilde fence whose info string holds a backtick", "~~~js`\nx\n\n# y\n~~~\n# z\n", ["~~~js`\nx\n\n# y\n~~~\n", "# z\n"]],
    ["nothing after a raw <pre> block that leaves a <pre> open", "<pre>\n<pre>\n</pre>\n\nz\n\n# y\n", ["<pre>\n<pre>\n</pre>\n\nz\n\n# y\n"]],
    [
      "nothing in an element opened at a block's start",
      "<details>\n<summary>S</summary>\n\n<div>\n\nx\n\n</div>\n\ny\n\n</details>\n\nz\n",
      ["<details>\n<summary>S</summary>\n\n<div>\n\nx\n\n</div>\n\ny\n\n</details>\n\n", "z\n"],
    ],
    [
      "nothing before a comment, instruction or declaration block",
      "a\n\n<!-- c --> x\n\n<?p ?> x\n\n<!X y> z\n\nb\n",
      ["a\n\n<!-- c --> x\n\n<?p ?> x\n\n<!X y> z\n\n", "b\n"],
    ],
    ["elements that never close or close by themselves", "<br>\n\n<p>a\n\nb\n", ["<br>\n\n", "<p>a\n\n", "b\n"]],
  ])("cuts the source at %s", (_, text, pieces) => {
    expect(segmentMarkdown(text, 1)).toEqual(pieces);
  });

  it("keeps an element opened in one part and closed in a later one whole", () => {
    const text = "word ".repeat(199) + "\n\n<details>\n<summary>S</summary>\n\nHidden *text*.\n\n</details>\n\nafter\n";
    const parts = new MarkdownParts(text, null, 1);
    const pieces: string[] = [];
    while (!parts.done) pieces.push(parts.next());
    expect(pieces.join("")).toBe(new MarkdownParts(text, null, Infinity).next());
    const div = document.createElement("div");
    div.innerHTML = pieces.join("");
    expect(div.querySelector("details em")?.textContent).toBe("text");
  });

  // [what, text]
  it.each([
    ["quotes", "> ".repeat(MAX_NESTING + 1) + "x"],
    ["quotes without spaces", ">".repeat(MAX_NESTING + 1) + "x"],
    ["list items on one line", "- ".repeat(MAX_NESTING + 1) + "x"],
    ["list items on lines of their own", Array.from({ length: MAX_NESTING + 1 }, (_, i) => "  ".repeat(i) + "- x").join("\n")],
    ["quotes in a long document", "words ".repeat(500) + "\n\n" + "> ".repeat(MAX_NESTING + 1) + "x"],
  ])("refuses %s nested past the limit, whatever the engine's stack", (_, text) => {
    expect(() => renderMarkdown(text, null)).toThrow(TOO_DEEP);
  });

  it("renders quotes and lists nested within the limit", () => {
    const div = document.createElement("div");
    div.innerHTML = renderMarkdown("> ".repeat(60) + "x\n\n" + "- ".repeat(60) + "y", null);
    expect([div.querySelectorAll("blockquote").length, div.querySelectorAll("ul").length]).toEqual([60, 60]);
  });

  it("leaves no folder behind for a later rendering", () => {
    setHostBridge({ label: "main", invoke: vi.fn(), listen: vi.fn() });
    render("![a](a.png)", "/docs");
    const div = document.createElement("div");
    // a notebook's own sanitised HTML output passes without a folder
    div.innerHTML = renderMarkdown("![a](a.png)", null);
    expect(div.querySelector("img")?.getAttribute("src")).toBe("a.png");
  });
});

describe("links", () => {
  // [href, decode anchor, action]
  it.each([
    ["#usage", true, { kind: "anchor", id: "usage" }],
    ["#caf%C3%A9", true, { kind: "anchor", id: "café" }],
    ["#caf%C3%A9", false, { kind: "anchor", id: "caf%C3%A9" }],
    ["#100%", true, { kind: "anchor", id: "100%" }],
    ["HTTPS://Example.com/x", true, { kind: "external", url: "HTTPS://Example.com/x" }],
    ["mailto:a@b.c", true, { kind: "external", url: "mailto:a@b.c" }],
    ["../other.md", true, { kind: "document", path: "C:\\other.md" }],
    ["sub/b%20c.md#part", true, { kind: "document", path: "C:\\notes\\sub\\b c.md" }],
    ["C:\\notes\\b.md", true, { kind: "document", path: "C:\\notes\\b.md" }],
    ["D:/x/../b.md", true, { kind: "document", path: "D:\\b.md" }],
    ["C:%5Cnotes%5Cb.md", true, { kind: "document", path: "C:\\notes\\b.md" }],
    ["ftp://example.com/x", true, { kind: "none" }],
    ["file:///etc/passwd", true, { kind: "none" }],
    ["//evil.example/x", true, { kind: "none" }],
    ["", true, { kind: "none" }],
  ])("%j (decode %s)", (href, decode, action) => {
    expect(linkAction(href, "C:\\notes", decode)).toEqual(action);
  });

  it("follows a click inside the block and never navigates", () => {
    const block = document.createElement("div");
    block.innerHTML =
      '<p><a href="../b.md"><em>b</em></a> <a href="#top">t</a> <a href="ftp://x">f</a> <a>no href</a></p>';
    const outside = document.createElement("a");
    outside.href = "other.md";
    outside.appendChild(block);
    const onOpenPath = vi.fn();
    const scrollTo = vi.fn();
    const click = (el: Element) => {
      const event = { target: el, currentTarget: block, preventDefault: vi.fn() };
      followLink(event, { folder: "/home/u/notes", decodeAnchor: true, scrollTo, onOpenPath });
      return event.preventDefault.mock.calls.length;
    };
    const [b, top, ftp, bare] = Array.from(block.querySelectorAll("a"));
    expect(click(b!.firstElementChild!)).toBe(1);
    expect(onOpenPath).toHaveBeenCalledWith("/home/u/b.md");
    expect(click(top!)).toBe(1);
    expect(scrollTo).toHaveBeenCalledWith("top");
    expect(click(ftp!)).toBe(1);
    // a link without href, and one around the block, are not the block's
    expect(click(bare!)).toBe(0);
    expect(click(block)).toBe(0);
    expect(onOpenPath).toHaveBeenCalledTimes(1);
  });
});

describe("heading outline", () => {
  it("lists headings with identifiers, depth from the shallowest level", () => {
    const div = render("### Deep\n\n## Top *one*\n\n#### Deeper\n\n<h2>no id</h2>\n");
    expect(headingOutline(div, "h1,h2,h3,h4,h5,h6")).toEqual([
      { title: "Deep", depth: 1, target: "deep" },
      { title: "Top one", depth: 0, target: "top-one" },
      { title: "Deeper", depth: 2, target: "deeper" },
    ]);
    expect(headingOutline(render("text"), "h1,h2")).toEqual([]);
  });
});
