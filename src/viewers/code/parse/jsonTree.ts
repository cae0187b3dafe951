// The model of the JSON tree view. Numbers keep their written form where the
// script engine would change their value: an integer beyond 2^53 (common for
// identifiers) is shown as written, not rounded.

import { parseTree, type Node as SyntaxNode } from "jsonc-parser";

export interface JsonLeaf {
  kind: "null" | "string" | "number" | "boolean";
  text: string;
}

export interface JsonBranch {
  kind: "array" | "object";
  children: () => JsonChild[];
}

export type JsonNode = JsonLeaf | JsonBranch;

export function isBranch(node: JsonNode): node is JsonBranch {
  return node.kind === "array" || node.kind === "object";
}

export interface JsonChild {
  /** The name part: an array index, or the key as JSON text. */
  name: string;
  node: JsonNode;
}

export type JsonParse =
  | { ok: true; root: JsonNode }
  | { ok: false; message: string };

/** Parses with the standard parser; the tree keeps numbers as written. */
export function parseJsonTree(text: string): JsonParse {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (error) {
    return { ok: false, message: error instanceof Error ? error.message : String(error) };
  }
  try {
    const syntax = parseTree(text);
    if (syntax) return { ok: true, root: fromSyntax(syntax, text) };
  } catch {
    // nesting too deep for the syntax tree; the parsed value still shows
  }
  return { ok: true, root: fromValue(value) };
}

/** Array index keys ("0", "17"), which objects list first, ascending. */
function indexKey(key: string): number | undefined {
  if (!/^(?:0|[1-9]\d{0,9})$/.test(key)) return undefined;
  const n = Number(key);
  return n < 2 ** 32 - 1 ? n : undefined;
}

/** Members in the order the script engine lists an object's keys. */
function engineOrder(members: Map<string, SyntaxNode>, text: string): JsonChild[] {
  const indexed: [number, string][] = [];
  const named: string[] = [];
  for (const key of members.keys()) {
    const n = indexKey(key);
    if (n === undefined) named.push(key);
    else indexed.push([n, key]);
  }
  indexed.sort((a, b) => a[0] - b[0]);
  return [...indexed.map(([, key]) => key), ...named].map((key) => ({
    name: JSON.stringify(key),
    node: fromSyntax(members.get(key)!, text),
  }));
}

export function numberText(written: string, value: number): string {
  if (/^-?\d+$/.test(written) && !Number.isSafeInteger(value)) return written;
  return String(value);
}

/** Children are built when first asked for, so unopened branches cost nothing. */
function once<T>(make: () => T): () => T {
  let made: { value: T } | undefined;
  return () => (made ??= { value: make() }).value;
}

function fromSyntax(node: SyntaxNode, text: string): JsonNode {
  switch (node.type) {
    case "object": {
      // a repeated key keeps its first place and its last value, as parsing does
      const members = new Map<string, SyntaxNode>();
      for (const property of node.children ?? []) {
        const [key, value] = property.children ?? [];
        if (key && value) members.set(String(key.value), value);
      }
      return { kind: "object", children: once(() => engineOrder(members, text)) };
    }
    case "array":
      return {
        kind: "array",
        children: once(() =>
          (node.children ?? []).map((child, i) => ({
            name: String(i),
            node: fromSyntax(child, text),
          })),
        ),
      };
    case "number": {
      const written = text.slice(node.offset, node.offset + node.length);
      return { kind: "number", text: numberText(written, Number(node.value)) };
    }
    default:
      return leaf(node.value);
  }
}

function leaf(value: unknown): JsonNode {
  if (value === null) return { kind: "null", text: "null" };
  if (typeof value === "string") return { kind: "string", text: JSON.stringify(value) };
  if (typeof value === "number") return { kind: "number", text: String(value) };
  return { kind: "boolean", text: String(value) };
}

function fromValue(value: unknown): JsonNode {
  if (Array.isArray(value)) {
    return {
      kind: "array",
      children: once(() => value.map((v, i) => ({ name: String(i), node: fromValue(v) }))),
    };
  }
  if (typeof value === "object" && value !== null) {
    return {
      kind: "object",
      children: once(() =>
        Object.entries(value).map(([key, v]) => ({ name: JSON.stringify(key), node: fromValue(v) })),
      ),
    };
  }
  return leaf(value);
}

/** "1 item", "450 items", "1 key", "3 keys" (plain digits). */
export function sizeLabel(node: JsonNode): string {
  if (!isBranch(node)) return "";
  const n = node.children().length;
  const word = node.kind === "array" ? "item" : "key";
  return `${n} ${word}${n === 1 ? "" : "s"}`;
}

export const CHILDREN_STEP = 200;

/** The label of the button that shows more children, or null when none remain. */
export function moreLabel(total: number, shown: number): string | null {
  const rest = total - shown;
  if (rest <= 0) return null;
  return `Show ${Math.min(CHILDREN_STEP, rest)} more of ${rest}`;
}
