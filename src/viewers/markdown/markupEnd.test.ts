import { describe, expect, it } from "vitest";

import { unfinishedFrom } from "./markupEnd";

describe("unfinishedFrom", () => {
  // [markup, where it stops being whole (its length when it is whole)]
  it.each([
    ["<p>a</p>", 8],
    ["<p>a</p><p with junk", 8],
    ['<a title="x > y">z</a>', 22],
    ['<a title="x > y', 0],
    ["<p a='x' b=y c>d</p>", 20],
    ["<p a = 'x>'", 0],
    ['<p "quoted" name>x</p>', 22],
    ["1 < 2 and a <- b", 16],
    ["a <", 2],
    ["a </", 2],
    ["</>", 3],
    ["</ x>y", 6],
    ["<!-- c", 0],
    ["<!-- c -->x", 11],
    ["<!-->x", 6],
    ["<!-- a --!>b", 12],
    ["<!-", 0],
    ["<!doctype html", 0],
    ["<?php x ?>", 10],
    ["<textarea>x</p>", 0],
    ["<textarea>x</textarea>", 22],
    ["<script>if (a<b) x</script><b", 27],
    ["<TITLE>t</title >", 17],
    ["<plaintext>x", 0],
    // elements
    ["<p>a</p><div>b", 8],
    ["<div><p>a</div>", 15],
    ["<p>a<div>b</div>", 16],
    ["<ul><li>a<li>b</ul>", 19],
    ["<br><img src=x><hr/><input>", 27],
    ["<svg><path d=x/></svg>", 22],
    ["<div/>x", 0],
    // its end tag taken into an unfinished tag leaves the <pre> open
    ["<pre>\n<ext\n</pre>\n", 0],
    ["<pre>\n<pre>\n</pre>", 0],
  ])("%j -> %i", (html, index) => {
    expect(unfinishedFrom(html)).toBe(index);
  });
});
