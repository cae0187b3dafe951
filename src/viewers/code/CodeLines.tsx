import { useEffect, useLayoutEffect, useRef, type CSSProperties } from "react";

import {
  BATCH_LINES,
  colourLineBatches,
  lineNumbers,
  MAX_COLOUR_LENGTH,
  plainLinesHtml,
  useScheme,
} from "../../highlight";
import { CHUNK_LINES } from "../text/parse/chunks";
import { nextFrame } from "../text/progressive";

/** Lines put in per frame at most: each costs the web view style work. */
const LINES_PER_FRAME = 1000;
/** Script time after which a frame puts in no more blocks. */
const FRAME_BUDGET_MS = 12;

// A coloured batch is exactly one block.
if (BATCH_LINES !== CHUNK_LINES) throw new Error("colour batches must match code blocks");

type Fill = "empty" | "plain" | "coloured";

/**
 * The numbered lines of a view in blocks of 500 lines. Every block is made
 * at once, empty and sized; a long file's blocks are laid out only when in
 * sight. A block's lines go in plain when it comes near the screen, or
 * for all blocks when no colours are coming, and coloured as its batch
 * arrives, a block or two per frame, so no frame waits long and no line is
 * built twice out of sight.
 */
class LineBlocks {
  private readonly blocks: HTMLElement[] = [];
  private readonly fill: Fill[] = [];
  /** Coloured blocks not yet shown, by block index. */
  private readonly coloured = new Map<number, { html: string; fg: string }>();
  private readonly near = new Set<number>();
  private awaitingColours: boolean;
  private running = false;
  private stopped = false;
  /**
   * Marks the blocks near the screen: their plain lines go in first, and
   * only their line numbers stay put on a sideways scroll.
   */
  private readonly watch: IntersectionObserver | null = null;

  constructor(
    view: HTMLElement,
    private readonly lines: readonly string[],
    expectColours: boolean,
  ) {
    this.awaitingColours = expectColours;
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
  }

  /** Starts a new colouring: batches of an older one are dropped. */
  resetColours(): void {
    this.coloured.clear();
    this.awaitingColours = true;
  }

  /** Takes a coloured batch of the lines [start, end), drawn in `fg`. */
  addBatch(start: number, html: string, fg: string): void {
    this.coloured.set(Math.floor(start / CHUNK_LINES), { html, fg });
    this.run();
  }

  /** No more colours are coming: every block goes in. */
  coloursDone(): void {
    this.awaitingColours = false;
    this.run();
  }

  /** Puts the plain lines back (after a failed colouring). */
  showPlain(): void {
    this.coloured.clear();
    this.fill.forEach((fill, i) => {
      if (fill === "coloured") this.fill[i] = "empty";
    });
    this.coloursDone();
  }

  private run(): void {
    if (this.running || this.stopped) return;
    this.running = true;
    void (async () => {
      while (!this.stopped && this.hasWork()) {
        await nextFrame();
        if (!this.stopped) this.step();
      }
      this.running = false;
    })();
  }

  /** Whether block `i` should show its plain lines now. */
  private wantsPlain(i: number): boolean {
    return this.fill[i] === "empty" && (!this.awaitingColours || !this.watch || this.near.has(i));
  }

  private hasWork(): boolean {
    return this.coloured.size > 0 || this.fill.some((_, i) => this.wantsPlain(i));
  }

  /** One frame's work: coloured blocks first, then plain ones, within the budget. */
  private step(): void {
    const start = performance.now();
    let lines = 0;
    while (lines < LINES_PER_FRAME && performance.now() - start < FRAME_BUDGET_MS) {
      const [i, batch] = this.coloured.entries().next().value ?? [];
      if (i !== undefined && batch) {
        this.coloured.delete(i);
        lines += this.put(i, batch.html, batch.fg);
        continue;
      }
      const plain = this.fill.findIndex((_, j) => this.wantsPlain(j));
      if (plain < 0) return;
      lines += this.putPlain(plain);
    }
  }

  private range(i: number): [number, number] {
    return [i * CHUNK_LINES, Math.min(this.lines.length, (i + 1) * CHUNK_LINES)];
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
    const [first, end] = this.range(i);
    // Numbered once it holds lines: an empty block is only its height.
    const count = Math.max(end - first, 1);
    block.dataset.numbers ??= lineNumbers(first + 1, count);
    this.fill[i] = fg === undefined ? "plain" : "coloured";
    return count;
  }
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
    const built = new LineBlocks(view.current!, lines, !large && !!language);
    blocks.current = built;
    return () => built.stop();
  }, [lines, large, language]);

  useEffect(() => {
    const built = blocks.current;
    if (large || !language || !built) return;
    let stopped = false;
    built.resetColours();
    colourLineBatches(lines, language, scheme, () => stopped, (start, _end, html, fg) => {
      if (!stopped) built.addBatch(start, html, fg);
    }).then(
      (done) => {
        if (stopped) return;
        if (done) built.coloursDone();
        else built.showPlain();
      },
      (error: unknown) => {
        console.warn("Could not colour the code", error);
        if (!stopped) built.showPlain();
      },
    );
    return () => {
      stopped = true;
    };
  }, [lines, language, scheme, large]);

  const digits = String(lines.length).length;
  return (
    <>
      {large && <p className="code-note">This file is large, so it is shown without colours.</p>}
      <div
        ref={view}
        className={`code-view${props.wrap ? " wrap" : ""}`}
        style={{ "--code-digits": digits } as CSSProperties}
      />
    </>
  );
}
