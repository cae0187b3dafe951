import { describe, expect, it } from "vitest";

import { isBranch, moreLabel, parseJsonTree, sizeLabel, type JsonNode } from "./jsonTree";
import { splitLines } from "./splitLines";

// [text, lines]
it.each([
  ["", [""]],
  ["\n", [""]],
  ["a", ["a"]],
  ["a\n", ["a"]],
  ["a\r\nb\r\n", ["a", "b"]],
  ["a\n\n", ["a", ""]],
  // only a carriage return right before a line feed goes
  ["a\rb\r", ["a\rb\r"]],
  ["a\r\r\nb", ["a\r", "b"]],
  ["\n\nx", ["", "", "x"]],
])("splitLines(%j)", (text, lines) => {
  expect(splitLines(text)).toEqual(lines);
});

/** The tree as plain data: leaves as their text, nodes as [name, …] lists. */
function shape(node: JsonNode): unknown {
  if (isBranch(node)) {
    return node.children().map((c) => [c.name, shape(c.node)]);
  }
  return `${node.kind}:${node.text}`;
}

describe("JSON tree", () => {
  // [text, tree shape]
  it.each([
    ['"a\\"b"', 'string:"a\\"b"'],
    ["null", "null:null"],
    [" true ", "boolean:true"],
    ["[1.50, 1e2, -0, 0.1]", [["0", "number:1.5"], ["1", "number:100"], ["2", "number:0"], ["3", "number:0.1"]]],
    // integers beyond 2^53 as written, not rounded
    [
      '{"id": 12345678901234567890, "neg": -9007199254740993, "safe": 9007199254740991, "big": 1e400}',
      [['"id"', "number:12345678901234567890"], ['"neg"', "number:-9007199254740993"], ['"safe"', "number:9007199254740991"], ['"big"', "number:Infinity"]],
    ],
    // integer-like keys first, ascending; a repeated key keeps its first place and last value
    [
      '{"b": 1, "10": 2, "a": 3, "2": 4, "b": 5, "01": 6, "4294967295": 7}',
      [['"2"', "number:4"], ['"10"', "number:2"], ['"b"', "number:5"], ['"a"', "number:3"], ['"01"', "number:6"], ['"4294967295"', "number:7"]],
    ],
    ['{"k\\n": {}, "e": []}', [['"k\\n"', []], ['"e"', []]]],
  ])("%s", (text, want) => {
    const parsed = parseJsonTree(text);
    expect(parsed.ok && shape(parsed.root)).toEqual(want);
  });

  it("keeps the tree's key order equal to the parsed object's", () => {
    const text = '{"z": 1, "5": 1, "y": 1, "1": 1, "x": {"3": 1, "c": 1, "0": 1}}';
    const parsed = parseJsonTree(text);
    if (!parsed.ok || !isBranch(parsed.root)) throw new Error("no tree");
    const names = parsed.root.children().map((c) => JSON.parse(c.name) as string);
    expect(names).toEqual(Object.keys(JSON.parse(text) as object));
  });

  // [text, message part]
  it.each([
    ["{", "JSON"],
    ["{'a': 1}", "JSON"],
    ['{"a": 1,}', "JSON"],
    ["// c\n1", "JSON"],
    ["", "JSON"],
  ])("%j is not valid JSON", (text, part) => {
    const parsed = parseJsonTree(text);
    expect(parsed.ok).toBe(false);
    if (!parsed.ok) expect(parsed.message).toContain(part);
  });

  it("falls back to the parsed value when nesting is too deep for the syntax tree", () => {
    const depth = 3000;
    let node = (parseJsonTree("[".repeat(depth) + "7" + "]".repeat(depth)) as { root: JsonNode }).root;
    for (let i = 0; i < depth; i++) {
      if (!isBranch(node)) throw new Error(`level ${i} is ${node.kind}`);
      node = node.children()[0]!.node;
    }
    expect(node).toEqual({ kind: "number", text: "7" });
  });

  // [text, size label]
  it.each([
    ["[1]", "1 item"],
    ["[1,2]", "2 items"],
    ['{"a":1}', "1 key"],
    ["{}", "0 keys"],
  ])("size of %s", (text, label) => {
    const parsed = parseJsonTree(text);
    expect(parsed.ok && sizeLabel(parsed.root)).toBe(label);
  });

  // [children, shown, label]
  it.each([
    [450, 200, "Show 200 more of 250"],
    [450, 400, "Show 50 more of 50"],
    [450, 600, null],
    [200, 200, null],
  ])("%i children, %i shown", (total, shown, label) => {
    expect(moreLabel(total, shown)).toBe(label);
  });
});
