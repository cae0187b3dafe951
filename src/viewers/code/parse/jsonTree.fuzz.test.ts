// @vitest-environment node
import { describe, expect } from "vitest";

import { fuzzReader, nested, textFrom } from "../../../test/fuzz";
import { type JsonNode, type JsonParse, isBranch, parseJsonTree } from "./jsonTree";

const seeds = [
  '{"id": 12345678901234567890, "name": "tea", "tags": ["a", "b"], "2": true, "1": null, "name": "cake"}',
  '[1.5e300, -0, 0.1, {"deep": {"deeper": [[], {}]}}, "\\u00e9\\n"]',
  nested("[", "]", 3000, "1"),
  nested('{"a":', "}", 3000, "0"),
];

/** The children's names down the first few levels, as the tree lists them. */
function names(node: JsonNode, depth: number, budget = { left: 2000 }): unknown {
  if (!isBranch(node) || depth === 0 || budget.left <= 0) return node.kind;
  return node.children().map((c) => (budget.left-- > 0 ? [c.name, names(c.node, depth - 1, budget)] : null));
}

/** The same from the script engine's own parse. */
function engineNames(value: unknown, depth: number, budget = { left: 2000 }): unknown {
  const kind = value === null ? "null" : Array.isArray(value) ? "array" : typeof value;
  if ((kind !== "array" && kind !== "object") || depth === 0 || budget.left <= 0) return kind;
  const entries = Array.isArray(value) ? value.map((v, i) => [String(i), v]) : Object.entries(value as object).map(([k, v]) => [JSON.stringify(k), v]);
  return entries.map(([name, v]) => (budget.left-- > 0 ? [name, engineNames(v, depth - 1, budget)] : null));
}

describe("JSON tree", () => {
  fuzzReader({
    name: "json",
    input: textFrom(seeds),
    runs: 1000,
    // a text that does not parse is an answer (with the parser's message), never a failure
    messages: [],
    read: (text: string) => parseJsonTree(text),
    check: (tree: JsonParse, text: string) => {
      let value: unknown;
      let parses = true;
      try {
        value = JSON.parse(text);
      } catch {
        parses = false;
      }
      expect(tree.ok).toBe(parses);
      if (tree.ok) expect(names(tree.root, 3)).toEqual(engineNames(value, 3));
    },
  });
});
