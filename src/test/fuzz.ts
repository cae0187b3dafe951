// Property-based fuzzing of the interface's own readers: mutated seeds and
// random bytes go in; a result, or a failure with one of the reader's own
// messages, must come out within a fixed time per input.
//
// FUZZ_RUNS and FUZZ_SEED override the runs and the seed of every property
// (scripts/fuzz_ui.sh runs one reader for longer); FUZZ_BUDGET_SCALE
// multiplies the time each input may take, on a machine busy with other work.

import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import fc from "fast-check";
import { zipSync } from "fflate";
import { expect, it } from "vitest";

import { ZIP_MESSAGES } from "../formats/zip";

/**
 * Longer than any input needs: a hang or quadratic blow-up detector, not a
 * speed test. Big inputs get a little more per kilobyte (the test
 * environment's DOM is far slower than the web view's).
 */
export const BUDGET_MS = 2000;
const BUDGET_MS_PER_KB = 2;
const DEFAULT_SEED = 20261217;

const utf8 = new TextEncoder();
export const bytes = (text: string): Uint8Array => utf8.encode(text);
export const text = (data: Uint8Array): string => new TextDecoder().decode(data);
/** A file of the repository, by its path from the repository's root. */
export const fixture = (path: string): Uint8Array => new Uint8Array(readFileSync(path));

// ---- mutations ----------------------------------------------------------

/** Values that length and count fields are set to. */
const FIELD_VALUES = [0, 1, 2, 0x7f, 0x80, 0xff, 0x100, 0xfffe, 0xffff, 0x10000, 0x7fffffff, 0x80000000, 0xfffffffe, 0xffffffff];

/** A position: near the start, near the end (where headers and directories live) or anywhere. */
type Place = { from: "start" | "end" | "any"; n: number };
const place: fc.Arbitrary<Place> = fc.record({
  from: fc.constantFrom("start", "end", "any"),
  n: fc.nat(),
});

function at(p: Place, length: number): number {
  if (length === 0) return 0;
  if (p.from === "start") return p.n % Math.min(length, 64);
  if (p.from === "end") return Math.max(0, length - 1 - (p.n % Math.min(length, 128)));
  return p.n % length;
}

/** Numbers written as text, for octal, decimal and attribute fields. */
const NUMBER_TEXTS = ["0", "-1", "1e308", "NaN", "7777777777", "77777777777", "4294967295", "99999999999999999999", "0.000001"];

type Mutation =
  | { kind: "set"; where: Place; value: number }
  | { kind: "bit"; where: Place; bit: number }
  | { kind: "truncate"; where: Place }
  | { kind: "cut"; where: Place; length: number }
  | { kind: "insert"; where: Place; data: Uint8Array }
  | { kind: "repeat"; where: Place; length: number; times: number }
  | { kind: "splice"; where: Place; seed: number; from: Place; length: number }
  | { kind: "field"; where: Place; width: 2 | 4 | 8; little: boolean; value: number }
  | { kind: "number"; where: Place; value: string };

const mutation: fc.Arbitrary<Mutation> = fc.oneof(
  fc.record({ kind: fc.constant("set" as const), where: place, value: fc.nat(255) }),
  fc.record({ kind: fc.constant("bit" as const), where: place, bit: fc.nat(7) }),
  fc.record({ kind: fc.constant("truncate" as const), where: place }),
  fc.record({ kind: fc.constant("cut" as const), where: place, length: fc.integer({ min: 1, max: 512 }) }),
  fc.record({ kind: fc.constant("insert" as const), where: place, data: fc.uint8Array({ minLength: 1, maxLength: 32 }) }),
  fc.record({
    kind: fc.constant("repeat" as const),
    where: place,
    length: fc.integer({ min: 1, max: 256 }),
    times: fc.oneof(fc.integer({ min: 1, max: 8 }), fc.integer({ min: 100, max: 3000 })),
  }),
  fc.record({ kind: fc.constant("splice" as const), where: place, seed: fc.nat(), from: place, length: fc.integer({ min: 1, max: 1024 }) }),
  fc.record({
    kind: fc.constant("field" as const),
    where: place,
    width: fc.constantFrom(2 as const, 4 as const, 8 as const),
    little: fc.boolean(),
    value: fc.constantFrom(...FIELD_VALUES),
  }),
  fc.record({ kind: fc.constant("number" as const), where: place, value: fc.constantFrom(...NUMBER_TEXTS) }),
);

/** Repeated chunks stop growing an input past this size. */
const MAX_GROWN = 4 * 1024 * 1024;

function concat(...parts: Uint8Array[]): Uint8Array {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let pos = 0;
  for (const p of parts) {
    out.set(p, pos);
    pos += p.length;
  }
  return out;
}

function apply(input: Uint8Array, m: Mutation, seeds: readonly Uint8Array[]): Uint8Array {
  const n = input.length;
  const i = at(m.where, n);
  switch (m.kind) {
    case "set":
    case "bit": {
      if (n === 0) return input;
      const out = input.slice();
      out[i] = m.kind === "set" ? m.value : out[i]! ^ (1 << m.bit);
      return out;
    }
    case "truncate":
      return input.subarray(0, i);
    case "cut":
      return concat(input.subarray(0, i), input.subarray(i + m.length));
    case "insert":
      return concat(input.subarray(0, i), m.data, input.subarray(i));
    case "repeat": {
      const chunk = input.subarray(i, i + m.length);
      const times = Math.min(m.times, Math.floor(MAX_GROWN / Math.max(1, chunk.length)));
      return concat(input.subarray(0, i), ...Array<Uint8Array>(times).fill(chunk), input.subarray(i));
    }
    case "splice": {
      const other = seeds[m.seed % seeds.length]!;
      const from = at(m.from, other.length);
      return concat(input.subarray(0, i), other.subarray(from, from + m.length), input.subarray(i));
    }
    case "field": {
      if (i + m.width > n) return input;
      const out = input.slice();
      const view = new DataView(out.buffer);
      if (m.width === 2) view.setUint16(i, m.value & 0xffff, m.little);
      else if (m.width === 4) view.setUint32(i, m.value >>> 0, m.little);
      else view.setBigUint64(i, m.value === 0xffffffff ? 0xffffffffffffffffn : BigInt(m.value), m.little);
      return out;
    }
    case "number": {
      const out = input.slice();
      out.set(bytes(m.value).subarray(0, n - i), i);
      return out;
    }
  }
}

/** A seed changed by one to eight mutations. */
export function mutated(seeds: readonly Uint8Array[]): fc.Arbitrary<Uint8Array> {
  return fc
    .record({ seed: fc.nat(seeds.length - 1), steps: fc.array(mutation, { minLength: 1, maxLength: 8 }) })
    .map(({ seed, steps }) => steps.reduce((b, m) => apply(b, m, seeds), seeds[seed]!));
}

/**
 * Mostly mutated seeds, some seeds as they are and some random bytes; at
 * most `maxLength` bytes (readers that build DOM are slow on big inputs in
 * the test environment).
 */
export function bytesFrom(seeds: readonly Uint8Array[], maxLength = MAX_GROWN): fc.Arbitrary<Uint8Array> {
  return fc
    .oneof(
      { arbitrary: mutated(seeds), weight: 12 },
      { arbitrary: fc.constantFrom(...seeds), weight: 1 },
      { arbitrary: fc.uint8Array({ maxLength: 2048 }), weight: 2 },
    )
    .map((b) => b.subarray(0, maxLength));
}

/** The same for text readers: mutated UTF-8 of the seeds, and random text. */
export function textFrom(seeds: readonly string[], maxLength = MAX_GROWN): fc.Arbitrary<string> {
  return fc.oneof(
    { arbitrary: bytesFrom(seeds.map(bytes), maxLength).map(text), weight: 12 },
    { arbitrary: fc.string({ unit: "binary", maxLength: 512 }), weight: 2 },
  );
}

/**
 * Zip packages of `files` in which one of the `inner` files is mutated, so
 * that the property reaches the code behind the zip reader.
 */
export function zipWithMutated(files: Record<string, Uint8Array>, inner: readonly string[]): fc.Arbitrary<Uint8Array> {
  return fc
    .record({ name: fc.constantFrom(...inner), level: fc.constantFrom(0 as const, 6 as const) })
    .chain(({ name, level }) =>
      mutated([files[name]!]).map((data) => zipSync({ ...files, [name]: data }, { level })),
    );
}

/** `depth` copies of `open`, then `inner`, then `depth` copies of `close`. */
export const nested = (open: string, close: string, depth: number, inner = ""): string =>
  open.repeat(depth) + inner + close.repeat(depth);

// ---- the property -------------------------------------------------------

/** Errors of the script engine and the web platform, never ours. */
const FOREIGN = ["TypeError", "RangeError", "ReferenceError", "SyntaxError", "URIError", "EvalError", "InternalError", "DOMException"];

export type Message = string | RegExp;

/** What the zip reader says of a package it cannot open. */
export const zipMessages: readonly Message[] = Object.values(ZIP_MESSAGES);

export interface ReaderFuzz<I> {
  /** Names the reader in test titles and for scripts/fuzz_ui.sh. */
  name: string;
  input: fc.Arbitrary<I>;
  /** Calls the reader; answers its result. */
  read: (input: I) => unknown;
  /** Every message the reader may fail with. */
  messages: readonly Message[];
  /** Engine errors the reader passes on by design (a JSON parser's SyntaxError). */
  passes?: readonly string[];
  /** Checks a result against the reader's caps. */
  check?: (result: never, input: I) => void;
  /** Runs in CI. */
  runs: number;
  /** Time allowed per kilobyte of input on top of the budget, for readers that build DOM. */
  msPerKb?: number;
  /** Minimal inputs of past findings, checked by the same property first. */
  regressions?: readonly (readonly [string, I])[];
}

function isOurs(error: unknown, messages: readonly Message[], passes: readonly string[]): string | null {
  if (!(error instanceof Error)) return `threw a non-Error: ${String(error)}`;
  const type = error.constructor?.name ?? error.name;
  if (passes.includes(type)) return null;
  if (FOREIGN.includes(type) || FOREIGN.includes(error.name)) return `threw ${type}: ${error.message}`;
  const known = messages.some((m) => (typeof m === "string" ? m === error.message : m.test(error.message)));
  return known ? null : `threw a message the reader does not declare: ${error.message}`;
}

function sizeOf(input: unknown): number {
  if (input instanceof Uint8Array || typeof input === "string") return input.length;
  return Array.isArray(input) ? input.reduce((n: number, part) => n + sizeOf(part), 0) : 0;
}

/** Reads one input; throws a plain description of what went wrong. */
async function readOnce<I>(spec: ReaderFuzz<I>, input: I): Promise<void> {
  // A reader that never returns, or takes all the memory, leaves its input behind.
  if (process.env.FUZZ_TRACE) keep(spec.name, input, "last");
  const started = performance.now();
  let result: unknown;
  let failed = false;
  try {
    result = await spec.read(input);
  } catch (error) {
    failed = true;
    const problem = isOurs(error, spec.messages, spec.passes ?? []);
    if (problem) throw new Error(problem, { cause: error });
  }
  const elapsed = performance.now() - started;
  const scale = Number(process.env.FUZZ_BUDGET_SCALE ?? 1);
  const budget = (BUDGET_MS + ((spec.msPerKb ?? BUDGET_MS_PER_KB) * sizeOf(input)) / 1024) * scale;
  if (elapsed > budget) throw new Error(`took ${Math.round(elapsed)} ms, over its ${Math.round(budget)} ms budget`);
  if (!failed) spec.check?.(result as never, input);
}

function seedOf(name: string): number {
  const base = Number(process.env.FUZZ_SEED ?? DEFAULT_SEED);
  let h = base | 0;
  for (const c of name) h = Math.imul(h ^ c.charCodeAt(0), 0x01000193);
  return h;
}

/** Keeps a failing input where a developer can pick it up. */
function keep(name: string, input: unknown, tag: string = String(Date.now())): string {
  const folder = join(tmpdir(), "quillfern-fuzz");
  mkdirSync(folder, { recursive: true });
  const file = join(folder, `${name}-${tag}${input instanceof Uint8Array ? ".bin" : ".txt"}`);
  writeFileSync(file, input instanceof Uint8Array ? input : typeof input === "string" ? input : fc.stringify(input));
  return file;
}

/** Registers the regression cases and the property of one reader. */
export function fuzzReader<I>(spec: ReaderFuzz<I>): void {
  const runs = Number(process.env.FUZZ_RUNS ?? spec.runs);
  if (spec.regressions?.length) {
    it.each(spec.regressions.map(([label, input]) => [label, input] as const))(
      `${spec.name}: %s`,
      async (_, input) => {
        await readOnce(spec, input);
      },
      BUDGET_MS * 4,
    );
  }
  it(
    `${spec.name}: any input gives a result or one of its own messages, in time and within its caps`,
    async () => {
      const seed = seedOf(spec.name);
      const details = await fc.check(
        fc.asyncProperty(spec.input, (input) => readOnce(spec, input)),
        { numRuns: runs, seed, endOnFailure: process.env.FUZZ_SHRINK === "0" },
      );
      if (!details.failed) return;
      const file = keep(spec.name, details.counterexample?.[0]);
      const error = details.errorInstance;
      expect.fail(
        `${spec.name} failed after ${details.numRuns} runs (seed ${seed}, path "${details.counterexamplePath}"): ` +
          `${error instanceof Error ? error.message : String(error)}; input kept at ${file}` +
          (error instanceof Error && error.cause instanceof Error ? `\n${error.cause.stack}` : ""),
      );
    },
    Math.max(60_000, runs * BUDGET_MS),
  );
}
