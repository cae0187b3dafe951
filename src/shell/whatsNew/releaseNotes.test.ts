import { describe, expect, it } from "vitest";

import { cleanNoteHtml, releasePageUrl } from "./releaseNotes";

const SITE = "https://site.example";

describe("releasePageUrl", () => {
  it.each([
    ["0.2.1", "/docs/releases/0-2-1/"],
    ["0.3", "/docs/releases/0-3-0/"],
    ["1.2.3.4", "/docs/releases/latest/"],
    ["beta", "/docs/releases/latest/"],
  ])("%s", (version, path) => expect(releasePageUrl(SITE, version)).toBe(SITE + path));
});

describe("cleanNoteHtml", () => {
  it.each([
    ["<p>Hi<script>alert(1)</script></p>", "<p>Hi</p>"],
    ["<P onclick='x()' class=a>Hi</P>", "<p>Hi</p>"],
    ["<SCRIPT>x</SCRIPT><IfRaMe src='https://e'></IfRaMe>ok", "ok"],
    ['<a href="http://plain.example/">text</a>', "<a>text</a>"],
    ['<a href="javascript:alert(1)">x</a>', "<a>x</a>"],
    ['<a href="/docs/" target="_blank" style="color:red">d</a>', `<a href="${SITE}/docs/">d</a>`],
    ['<img src="/img/a.png" onerror="x()">', `<img src="${SITE}/img/a.png" alt="">`],
    ['<img src="data:image/png;base64,AAA" alt="a">', ""],
    ["<h1>Big</h1><div><span>in</span></div><table><tr><td>c</td></tr></table>", "Biginc"],
    ["<svg><a href='https://x/'>s</a></svg><form><input></form><button>b</button>", ""],
    ["<ul><li><strong>A</strong> <em>b</em></li></ul>", "<ul><li><strong>A</strong> <em>b</em></li></ul>"],
    ["<p><style>p{}</style>x<video src=y></video></p>", "<p>x</p>"],
  ])("%s", (html, clean) => {
    expect(cleanNoteHtml(html, SITE).replace(/\s+/g, " ").trim()).toBe(clean);
  });

  it("leaves nothing that runs", () => {
    const out = cleanNoteHtml(
      `<div onmouseover="x()"><img src=x onerror=alert(1)><a href="https://a/" onclick="x()">a</a><math><mi xlink:href="javascript:x">m</mi></math><noscript><p title="</noscript><img src=x onerror=alert(1)>"></p></noscript></div>`,
      SITE,
    );
    expect(out).not.toMatch(/on\w+=|javascript:|<script|<noscript|<math/i);
  });
});
