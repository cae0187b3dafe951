import { useEffect, useLayoutEffect, useRef, type CSSProperties } from "react";

import { colourLineBatches, MAX_COLOUR_LENGTH, plainLinesHtml, splitLinesHtml, useScheme } from "../../highlight";
import { CHUNK_LINES } from "../text/parse/chunks";
import { nextFrame } from "../text/progressive";

/** Lines put in per frame: each line costs the web view style work. */
const LINES_PER_FRAME = 250;

/**
 * The numbered lines of a view, in blocks of 500 lines (a long file's
 * blocks are laid out only when in sight), put in a few hundred lines per
 * frame so that no frame waits long. Lines show plain first; each coloured
 * batch replaces its plain lines in a frame of its own.
 */
class LineBlocks {
  private readonly blocks: HTMLElement[] = [];
  private built = 0;
  /** Coloured batches not yet shown, by first line. */
  private coloured = new Map<number, { end: number; html: string }>();
  private showsColours = false;
  private running = false;
  private stopped = false;
  /**
   * Marks the blocks near the screen: only their line numbers stay put on a
   * sideways scroll, as every such number costs the web view on each frame.
   */
  private readonly near: IntersectionObserver | null = null;

  constructor(
    private readonly view: HTMLElement,
    private readonly lines: readonly string[],
  ) {
    view.replaceChildren();
    if (this.total() > CHUNK_LINES && typeof IntersectionObserver !== "undefined") {
      this.near = new IntersectionObserver(
        (entries) => {
          for (const entry of entries) entry.target.classList.toggle("near", entry.isIntersecting);
        },
        { rootMargin: "100% 0px" },
      );
    }
    this.step();
  }

  stop(): void {
    this.stopped = true;
    this.near?.disconnect();
  }

  /** Starts a new colouring: batches of an older one are dropped. */
  resetColours(): void {
    this.coloured.clear();
  }

  /** Takes a coloured batch of the lines [start, end). */
  addBatch(start: number, end: number, html: string): void {
    this.coloured.set(start, { end, html });
    this.run();
  }

  /** Puts the plain lines back (after a failed colouring). */
  showPlain(): void {
    this.coloured.clear();
    if (!this.showsColours) return;
    this.showsColours = false;
    this.view.replaceChildren();
    for (const block of this.blocks) this.near?.unobserve(block);
    this.blocks.length = 0;
    this.built = 0;
    this.run();
  }

  private run(): void {
    if (this.running || this.stopped) return;
    this.running = true;
    void (async () => {
      while (!this.stopped && (this.built < this.total() || this.coloured.size > 0)) {
        await nextFrame();
        if (!this.stopped) this.step();
      }
      this.running = false;
    })();
  }

  private total(): number {
    return Math.max(this.lines.length, 1);
  }

  /**
   * Takes at most a frame's lines of the coloured batch at `start`; the rest
   * waits as a batch of its own. Answers their end and markup.
   */
  private take(start: number): [number, string] {
    const batch = this.coloured.get(start)!;
    this.coloured.delete(start);
    if (batch.end - start <= LINES_PER_FRAME) return [batch.end, batch.html];
    const end = start + LINES_PER_FRAME;
    const [head, rest] = splitLinesHtml(batch.html, LINES_PER_FRAME);
    this.coloured.set(end, { end: batch.end, html: rest });
    return [end, head];
  }

  /** One frame's work: coloured lines for built ones, or the next lines. */
  private step(): void {
    for (const [start, batch] of this.coloured) {
      if (batch.end <= this.built) {
        const [end, html] = this.take(start);
        this.replace(start, end, html);
        return;
      }
    }
    if (this.built >= this.total()) return;
    const start = this.built;
    if (this.coloured.has(start)) {
      const [end, html] = this.take(start);
      this.append(start, end, html);
      this.showsColours = true;
    } else {
      const end = Math.min(this.total(), start + LINES_PER_FRAME, (Math.floor(start / CHUNK_LINES) + 1) * CHUNK_LINES);
      this.append(start, end, plainLinesHtml(this.lines.slice(start, end), start));
    }
    this.run();
  }

  /** The block that holds line `n` (0-based), made when first needed. */
  private block(n: number): HTMLElement {
    const i = Math.floor(n / CHUNK_LINES);
    let block = this.blocks[i];
    if (!block) {
      block = document.createElement("div");
      block.className = this.total() > CHUNK_LINES ? "code-block long" : "code-block";
      block.style.setProperty("--block-lines", String(Math.min(CHUNK_LINES, this.total() - i * CHUNK_LINES)));
      this.view.append(block);
      this.blocks[i] = block;
      this.near?.observe(block);
    }
    return block;
  }

  private append(start: number, end: number, html: string): void {
    this.block(start).insertAdjacentHTML("beforeend", html);
    this.built = end;
  }

  private replace(start: number, end: number, html: string): void {
    const block = this.block(start);
    const first = start % CHUNK_LINES;
    const range = document.createRange();
    range.setStartBefore(block.children[first]!);
    range.setEndAfter(block.children[first + (end - start) - 1]!);
    range.deleteContents();
    range.insertNode(range.createContextualFragment(html));
    this.showsColours = true;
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
    const built = new LineBlocks(view.current!, lines);
    blocks.current = built;
    return () => built.stop();
  }, [lines]);

  useEffect(() => {
    const built = blocks.current;
    if (large || !language || !built) return;
    let stopped = false;
    built.resetColours();
    colourLineBatches(lines, language, scheme, () => stopped, (start, end, html) => {
      if (!stopped) built.addBatch(start, end, html);
    }).then(
      (done) => {
        if (!done && !stopped) built.showPlain();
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
