import { describe, expect, it } from "vitest";

import { SECTION_POLICY, cleanSection } from "./cleanSection";

const XHTML = (body: string, head = "<title>t</title>") =>
  `<?xml version="1.0" encoding="utf-8"?><?xml-stylesheet type="text/xsl" href="evil.xsl"?>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><head>${head}</head><body>${body}</body></html>`;

const parse = (text: string, type: string) => new DOMParser().parseFromString(text, type as DOMParserSupportedType);

describe("cleanSection", () => {
  it("removes scripts, frames, event attributes and script addresses, and adds the policy first", () => {
    const { text, type } = cleanSection(
      XHTML(
        `<script>alert(1)</script><p onclick="x()" id="p">Text</p><a href=" JavaScript:alert(1)">a</a>
         <a href="ch2.xhtml">b</a><iframe src="x.html"/><object data="vbscript:x"><span>inner</span></object>
         <form action="javascript:x"><button formaction="javascript:y">go</button></form>`,
        `<meta http-equiv="refresh" content="0;url=https://example.org"/><base href="https://example.org/"/><title>t</title>`,
      ),
      "application/xhtml+xml",
    );
    expect(type).toBe("application/xhtml+xml");
    expect(text).not.toMatch(/<script|javascript|vbscript|iframe|onclick|evil\.xsl|refresh|<base|<object|formaction|action=/i);
    const doc = parse(text, "application/xhtml+xml");
    const head = doc.getElementsByTagName("head")[0]!;
    const meta = head.firstElementChild!;
    expect([meta.localName, meta.getAttribute("http-equiv"), meta.getAttribute("content")]).toEqual([
      "meta",
      "Content-Security-Policy",
      SECTION_POLICY,
    ]);
    expect(doc.getElementById("p")!.textContent).toBe("Text");
    expect([...doc.getElementsByTagName("a")].map((a) => a.getAttribute("href"))).toEqual([null, "ch2.xhtml"]);
    expect(doc.getElementsByTagName("span")[0]!.textContent).toBe("inner");
  });

  it("parses malformed XHTML again as HTML and creates the head it lacks", () => {
    const { text, type } = cleanSection(
      `<html xmlns="http://www.w3.org/1999/xhtml"><body><p>One<br>two <img src="x.png" onerror="bad()"></p></body></html>`,
      "application/xhtml+xml",
    );
    expect(type).toBe("text/html");
    expect(text.startsWith("<!DOCTYPE html>\n<html")).toBe(true);
    const doc = parse(text, "text/html");
    expect(doc.head.firstElementChild!.getAttribute("content")).toBe(SECTION_POLICY);
    expect(doc.body.textContent).toContain("One");
    expect(text).not.toContain("onerror");
  });

  it("gives a picture-format section the same policy inside a page of its own", () => {
    const { text, type } = cleanSection(
      `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" viewBox="0 0 600 800" onload="x()">
        <script>alert(1)</script><image xlink:href="http://127.0.0.1:9/remote.png" width="10" height="10"/>
        <a xlink:href="javascript:alert(1)"><text>t</text></a></svg>`,
      "image/svg+xml",
    );
    expect(type).toBe("application/xhtml+xml");
    const doc = parse(text, "application/xhtml+xml");
    const metas = [...doc.getElementsByTagName("meta")].map((m) => m.getAttribute("content"));
    expect(metas).toEqual([SECTION_POLICY, "width=600, height=800"]);
    expect(doc.getElementsByTagNameNS("http://www.w3.org/2000/svg", "svg").length).toBe(1);
    expect(text).not.toMatch(/<script|onload|javascript:/);
  });

  it("passes other types unchanged", () => {
    expect(cleanSection("p { color: red }", "text/css")).toEqual({ text: "p { color: red }", type: "text/css" });
  });
});
