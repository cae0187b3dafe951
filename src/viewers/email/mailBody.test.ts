import { describe, expect, it } from "vitest";

import { prepareBody, sanitizeMailHtml } from "./mailBody";
import { holdCss, isRemoteAddress } from "./parse/remoteContent";

/** The body as the shadow root would get it, serialised with its style texts. */
function render(html: string, remote = false, pictures = new Map<string, string>()) {
  const fragment = sanitizeMailHtml(html);
  const held = prepareBody(fragment, pictures, remote);
  const div = document.createElement("div");
  div.append(fragment);
  return { held, html: div.innerHTML };
}

// Every hostile message names tracker.example; before "Show pictures" no
// address of that host may be left where the web view would load it.
// [what, body html]
const hostile: [string, string][] = [
  ["img src", `<img src="https://tracker.example/a.png">`],
  ["protocol-relative img", `<img src="//tracker.example/a.png">`],
  ["leading white space", `<img src="  \n https://tracker.example/a.png">`],
  ["tab inside the scheme", `<img src="ht\ttps://tracker.example/a.png">`],
  ["backslashes", `<img src="\\\\tracker.example\\a.png">`],
  ["upper-case scheme", `<img src="HTTP://tracker.example/a.png">`],
  ["srcset only", `<img srcset="https://tracker.example/a.png 1x, https://tracker.example/b.png 2x">`],
  ["picture source", `<picture><source srcset="https://tracker.example/a.webp"><img src="data:image/png;base64,AA=="></picture>`],
  ["svg image href", `<svg><image href="https://tracker.example/a.svg"></image></svg>`],
  ["svg image xlink:href", `<svg xmlns:xlink="http://www.w3.org/1999/xlink"><image xlink:href="https://tracker.example/a.svg"></image></svg>`],
  ["svg use", `<svg><use href="https://tracker.example/s.svg#a"></use></svg>`],
  ["background attribute", `<table background="https://tracker.example/bg.png"><tr><td>x</td></tr></table>`],
  ["style attribute url", `<div style="background:url(https://tracker.example/bg.png)">x</div>`],
  ["style attribute with quotes and spaces", `<div style="background-image: URL( ' https://tracker.example/bg.png ' )">x</div>`],
  ["escaped url function", `<div style="background:\\75 rl(https://tracker.example/bg.png)">x</div>`],
  ["escaped letters in the address", `<div style="background:url(https://tr\\61 cker.example/bg.png)">x</div>`],
  ["image-set with strings", `<div style="background-image:image-set('https://tracker.example/a.png' 1x)">x</div>`],
  ["style element", `<style>.a{background:url("https://tracker.example/bg.png")}</style><p class="a">x</p>`],
  ["style element @import", `<style>@import "https://tracker.example/s.css";</style><p>x</p>`],
  ["style element font face", `<style>@font-face{font-family:X;src:url(//tracker.example/f.woff)}</style><p>x</p>`],
  ["comment inside the function", `<div style="background:url/**/(https://tracker.example/a.png)">x</div>`],
  ["video poster and audio", `<video poster="https://tracker.example/p.png"></video><audio src="https://tracker.example/a.mp3"></audio>`],
  ["link and meta", `<link rel="stylesheet" href="https://tracker.example/s.css"><meta http-equiv="refresh" content="0;url=https://tracker.example/">`],
  ["iframe and object", `<iframe src="https://tracker.example/"></iframe><object data="https://tracker.example/o"></object>`],
];

describe("web content held back", () => {
  it.each(hostile)("%s", (_what, html) => {
    const { html: out } = render(html);
    expect(out).not.toMatch(/tr(?:a|\\61 )cker/i);
  });

  it("counts a newsletter's three pictures and one styled background, and shows them once allowed", () => {
    const html = `<style>body{background:url(https://tracker.example/bg.png)}</style>
      <img src="https://tracker.example/1.png"><img src="http://tracker.example/2.png"><img src="//tracker.example/3.png">`;
    const held = render(html);
    expect(held.held).toBe(4);
    expect(held.html.match(/class="mail-held"/g)).toHaveLength(3);
    const shown = render(html, true);
    expect(shown.held).toBe(0);
    expect(shown.html.match(/tracker\.example/g)).toHaveLength(4);
  });

  it("keeps pictures of the message, data pictures, relative pictures and links", () => {
    const pictures = new Map([["logo@x", "blob:app://localhost/1"]]);
    const { held, html } = render(
      `<img src="cid:LOGO%40x"><img src="cid:missing"><img src="data:image/png;base64,AA=="><img src="pic.png"><a href="https://example.org/">link</a>`,
      false,
      pictures,
    );
    expect(held).toBe(0);
    expect(html).toBe(
      `<img src="blob:app://localhost/1"><img src=""><img src="data:image/png;base64,AA=="><img src="pic.png"><a href="https://example.org/">link</a>`,
    );
  });

  it("leaves style without web addresses as written", () => {
    expect(holdCss("color: red; font-family: 'Segoe UI', Arial")).toBeNull();
    expect(holdCss("background: url(cid:bg) ; list-style-image: url(data:image/png;base64,AA==)")).toBeNull();
  });

  it.each([
    ["cid:a", false],
    ["data:image/png;base64,AA==", false],
    ["blob:app://localhost/x", false],
    ["images/a.png", false],
    ["https://x.example/", true],
    ["ftp://x.example/", true],
    ["//x.example/", true],
    [" \thttps://x.example/", true],
  ])("%s is remote: %s", (value, remote) => {
    expect(isRemoteAddress(value)).toBe(remote);
  });
});
