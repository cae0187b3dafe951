import { useEffect, useLayoutEffect, useMemo, useRef, type CSSProperties } from "react";

import {
  BATCH_LINES,
  colourLineBatches,
  lineNumbers,
  MAX_COLOUR_LENGTH,
  plainLinesHtml,
  useScheme,
} from "../../highlight";
import { CHUNK_LINES } from "../text/parse/chunks";
import { nextFrame } from "../services/nextTask";

/** Lines put in per frame at most: each costs the web view style work. */
const LINES_PER_FRAME = 1000;
/** Script time after which a frame puts in no more blocks. */
const FRAME_BUDGET_MS = 12;
/** What a block's lines as one text count against the lines per frame. */
const TEXT_COST = 100;
/** The view's tab width. */
const TAB_COLUMNS = 4;

// A coloured batch is exactly one block.
if (BATCH_LINES !== CHUNK_LINES) throw new Error("colour batches must match code blocks");

/** What a block holds: its lines as one text, or as numbered line elements. */
type Fill = "empty" | "text" | "plain" | "coloured";

/** The ranges of the page's selection when it holds something. */
function heldSelection(): Range[] {
  const selection = typeof getSelection === "function" ? getSelection() : null;
  if (!selection || selection.isCollapsed) return [];
  return Array.from({ length: selection.rangeCount }, (_, i) => selection.getRangeAt(i));
}

/**
 * The numbered lines of a view in blocks of 500 lines. Every block is made
 * at once, sized; a long file's blocks are laid out only when in sight. A
 * block near the screen holds one element per line, plain until its
 * coloured batch arrives; a block away from it holds its lines as one text,
 * so the page keeps the whole file for find, selection and copying at the
 * cost of a text node. Blocks change a few per frame, and never while the
 * selection reaches into them.
 */
class LineBlocks {
  private readonly blocks: HTMLElement[] = [];
  private readonly fill: Fill[] = [];
  /** Coloured lines by block index, kept for when a block comes near again. */
  private readonly coloured = new Map<number, { html: string; fg: string }>();
  /** The first block is in sight until the watch says otherwise. */
  private readonly near = new Set<number>([0]);
  private running = false;
  private stopped = false;
  /** Marks the blocks near the screen; without it every block is near. */
  private readonly watch: IntersectionObserver | null = null;
  private readonly onSelection = () => this.run();

  constructor(
    view: HTMLElement,
    private readonly lines: readonly string[],
  ) {
    view.replaceChildren();
    const total = Math.max(lines.length, 1);
    const long = total > CHUNK_LINES;
    if (long && typeof IntersectionObserver !== "undefined") {
      this.watch = new IntersectionObserver(
        (entries) => {
          for (const entry of entries) {
            const i = this.blocks.indexOf(entry.target as HTMLElement);
            entry.target.classList.toggle("near", entry.isIntersecting);
            if (entry.isIntersecting) this.near.add(i);
            else this.near.delete(i);
          }
          this.run();
        },
        { rootMargin: "100% 0px" },
      );
    }
    document.addEventListener("selectionchange", this.onSelection);
    for (let first = 0; first < total; first += CHUNK_LINES) {
      const count = Math.min(CHUNK_LINES, total - first);
      const block = document.createElement("div");
      block.className = long ? "code-block long" : "code-block";
      block.style.setProperty("--block-lines", String(count));
      view.append(block);
      this.blocks.push(block);
      this.fill.push("empty");
      this.watch?.observe(block);
    }
    // The first screen before the first frame.
    this.putPlain(0);
    this.run();
  }

  stop(): void {
    this.stopped = true;
    this.watch?.disconnect();
    document.removeEventListener("selectionchange", this.onSelection);
  }

  /**
   * Starts a new colouring, or puts the plain lines back after a failed
   * one: batches of an older one are dropped.
   */
  resetColours(): void {
    this.coloured.clear();
    this.fill.forEach((fill, i) => {
      if (fill === "coloured") this.fill[i] = "empty";
    });
    this.run();
  }

  /** Takes a coloured batch of the lines [start, end), drawn in `fg`. */
  addBatch(start: number, html: string, fg: string): void {
    this.coloured.set(Math.floor(start / CHUNK_LINES), { html, fg });
    this.run();
  }

  private run(): void {
    if (this.running || this.stopped) return;
    this.running = true;
    void (async () => {
      while (!this.stopped && this.next() >= 0) {
        await nextFrame();
        if (!this.stopped) this.step();
      }
      this.running = false;
    })();
  }

  /** What block `i` should hold now. */
  private wanted(i: number): Fill {
    if (this.watch && !this.near.has(i)) return "text";
    return this.coloured.has(i) ? "coloured" : "plain";
  }

  /**
   * The next block to change, or -1: near blocks first, in order, then
   * the others. A block the selection reaches into waits.
   */
  private next(): number {
    const selection = heldSelection();
    let later = -1;
    for (let i = 0; i < this.blocks.length; i++) {
      const want = this.wanted(i);
      if (this.fill[i] === want || selection.some((range) => range.intersectsNode(this.blocks[i]!))) continue;
      if (want !== "text") return i;
      if (later < 0) later = i;
    }
    return later;
  }

  /** One frame's work, within the budget. */
  private step(): void {
    const start = performance.now();
    let lines = 0;
    while (lines < LINES_PER_FRAME && performance.now() - start < FRAME_BUDGET_MS) {
      const i = this.next();
      if (i < 0) return;
      const want = this.wanted(i);
      if (want === "text") {
        this.putText(i);
        // A text costs the web view little until it is in sight.
        lines += TEXT_COST;
      } else if (want === "coloured") {
        const batch = this.coloured.get(i)!;
        lines += this.put(i, batch.html, batch.fg);
      } else {
        lines += this.putPlain(i);
      }
    }
  }

  private range(i: number): [number, number] {
    return [i * CHUNK_LINES, Math.min(this.lines.length, (i + 1) * CHUNK_LINES)];
  }

  private numbered(i: number): number {
    const [first, end] = this.range(i);
    const count = Math.max(end - first, 1);
    // Numbered once it holds lines: an empty block is only its height.
    this.blocks[i]!.dataset.numbers ??= lineNumbers(first + 1, count);
    return count;
  }

  /** Block `i`'s lines as one text. */
  private putText(i: number): void {
    const block = this.blocks[i]!;
    const [first, end] = this.range(i);
    const text = document.createElement("div");
    text.className = "code-text";
    text.textContent = this.lines.slice(first, end).join("\n");
    block.replaceChildren(text);
    block.classList.remove("coloured");
    block.classList.add("text");
    this.numbered(i);
    this.fill[i] = "text";
  }

  private putPlain(i: number): number {
    const [first, end] = this.range(i);
    const html = plainLinesHtml(this.lines.slice(first, end), first);
    return this.put(i, html);
  }

  /** Shows block `i`'s lines: coloured when drawn in `fg`, else plain. */
  private put(i: number, html: string, fg?: string): number {
    const block = this.blocks[i];
    if (!block) return 0;
    // The colour is set once per block: lines that inherit it share their style.
    const colour = fg !== undefined && /^#[0-9a-f]{3,8}$/i.test(fg) ? ` style="color:${fg}"` : "";
    block.innerHTML = `<div class="code-lines"${colour}>${html}</div>`;
    block.classList.toggle("coloured", fg !== undefined);
    block.classList.remove("text");
    this.fill[i] = fg === undefined ? "plain" : "coloured";
    return this.numbered(i);
  }
}

/**
 * The columns of the widest line, a tab counted at its widest. Every block
 * is at least that wide, so the view scrolls sideways as far before a
 * block's lines are laid out as after.
 */
export function widestLine(lines: readonly string[]): number {
  let widest = 0;
  for (const line of lines) {
    if (line.length <= widest) continue;
    let tabs = 0;
    for (let at = line.indexOf("\t"); at !== -1; at = line.indexOf("\t", at + 1)) tabs++;
    widest = Math.max(widest, line.length + tabs * (TAB_COLUMNS - 1));
  }
  return widest;
}

/**
 * Numbered lines: plain at once, each block replaced by its coloured lines as
 * the colouring for the same lines and scheme reaches its end.
 */
export function CodeLines(props: {
  lines: readonly string[];
  /** UTF-16 length of the whole text, for the colouring limit. */
  length: number;
  language: string | undefined;
  wrap: boolean;
}) {
  const { lines, language } = props;
  const scheme = useScheme();
  const large = props.length > MAX_COLOUR_LENGTH;
  const view = useRef<HTMLDivElement>(null);
  const blocks = useRef<LineBlocks | null>(null);

  // The first lines before the first screen, the others frame by frame.
  useLayoutEffect(() => {
    const built = new LineBlocks(view.current!, lines);
    blocks.current = built;
    return () => built.stop();
  }, [lines]);

  useEffect(() => {
    const built = blocks.current;
    if (large || !language || !built) return;
    let stopped = false;
    built.resetColours();
    view.current?.removeAttribute("data-colours");
    colourLineBatches(lines, language, scheme, () => stopped, (start, _end, html, fg) => {
      if (!stopped) built.addBatch(start, html, fg);
    }).then(
      (done) => {
        if (stopped) return;
        if (done) view.current?.setAttribute("data-colours", "done");
        else built.resetColours();
      },
      (error: unknown) => {
        console.warn("Could not colour the code", error);
        if (!stopped) built.resetColours();
      },
    );
    return () => {
      stopped = true;
    };
  }, [lines, language, scheme, large]);

  const digits = String(lines.length).length;
  const columns = useMemo(() => widestLine(lines), [lines]);
  return (
    <>
      {large && <p className="code-note">This file is large, so it is shown without colours.</p>}
      <div
        ref={view}
        className={`code-view${props.wrap ? " wrap" : ""}`}
        style={{ "--code-digits": digits, "--code-columns": columns } as CSSProperties}
      />
    </>
  );
}
