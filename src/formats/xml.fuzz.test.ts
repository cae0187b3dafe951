import { describe } from "vitest";

import { fixture, fuzzReader, text, textFrom } from "../test/fuzz";
import { attr, childElements, descendants, firstChild, parseXml } from "./xml";

const seeds = [
  '<?xml version="1.0"?><!DOCTYPE r [<!ENTITY e "x">]><r xmlns:a="urn:a" a:k="1" k="2"><a:c>&e;&amp;&#x41;<![CDATA[<z>]]></a:c><!-- c --><?p q?></r>',
  text(fixture("e2e/fixtures/diagrams/shapes.drawio")),
];

describe("XML helper", () => {
  fuzzReader({
    name: "xml",
    input: textFrom(seeds, 64 * 1024),
    runs: 400,
    msPerKb: 20,
    messages: ["The XML is not well formed."],
    read: (source: string) => {
      const doc = parseXml(source);
      const all = descendants(doc, "c", "urn:a").length + descendants(doc, "mxCell").length;
      for (const el of childElements(doc.documentElement)) attr(el, "k", "urn:a") ?? attr(el, "k");
      return all + (firstChild(doc, "r") ? 1 : 0);
    },
  });
});
