import { useEffect, useLayoutEffect, useRef, type CSSProperties } from "react";

import { colourLineBatches, MAX_COLOUR_LENGTH, plainLinesHtml, useScheme } from "../../highlight";
import { CHUNK_LINES, chunkRanges } from "../text/parse/chunks";
import { nextTask } from "../text/progressive";

/** Blocks built before the first screen; then more per task within a budget. */
const FIRST_BLOCKS = 1;
const TASK_BUDGET_MS = 12;

/**
 * The numbered lines of a view, in blocks of 2,000 lines (a long file's
 * blocks are laid out only when in sight). Blocks show plain first; each is
 * replaced by its coloured lines once the colouring has done them.
 */
class LineBlocks {
  readonly ranges: Array<[number, number]>;
  readonly built: HTMLElement[] = [];
  /** Coloured markup per block, gathered batch by batch. */
  private coloured: string[] = [];
  private colouredTo: number[] = [];
  private showsColours = false;

  constructor(
    private readonly view: HTMLElement,
    private readonly lines: readonly string[],
  ) {
    this.ranges = chunkRanges(Math.max(lines.length, 1));
    view.replaceChildren();
  }

  get complete(): boolean {
    return this.built.length === this.ranges.length;
  }

  buildNext(): void {
    const i = this.built.length;
    const [start, end] = this.ranges[i]!;
    const block = document.createElement("div");
    block.className = this.ranges.length > 1 ? "code-block long" : "code-block";
    block.style.setProperty("--block-lines", String(end - start));
    if (this.isColoured(i)) {
      block.innerHTML = this.coloured[i]!;
      this.showsColours = true;
    } else {
      block.innerHTML = plainLinesHtml(this.lines.slice(start, end), start);
    }
    this.view.append(block);
    this.built.push(block);
  }

  /** Starts a new colouring: blocks keep what they show until replaced. */
  resetColours(): void {
    this.coloured = [];
    this.colouredTo = [];
  }

  /** Takes a coloured batch; a block whose lines are all in is replaced. */
  addBatch(start: number, end: number, html: string): void {
    const i = Math.floor(start / CHUNK_LINES);
    this.coloured[i] = (this.coloured[i] ?? "") + html;
    this.colouredTo[i] = end;
    if (this.isColoured(i) && this.built[i]) {
      this.built[i].innerHTML = this.coloured[i]!;
      this.showsColours = true;
    }
  }

  /** Puts the plain lines back (after a failed or abandoned colouring). */
  showPlain(): void {
    if (this.showsColours) {
      this.built.forEach((block, i) => {
      const [start, end] = this.ranges[i]!;
        block.innerHTML = plainLinesHtml(this.lines.slice(start, end), start);
      });
    }
    this.showsColours = false;
    this.resetColours();
  }

  private isColoured(i: number): boolean {
    return this.colouredTo[i] === this.ranges[i]![1];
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

  // The first block before the first screen, the others in later tasks.
  useLayoutEffect(() => {
    const built = new LineBlocks(view.current!, lines);
    blocks.current = built;
    for (let i = 0; i < FIRST_BLOCKS && !built.complete; i++) built.buildNext();
    let live = true;
    void (async () => {
      while (live && !built.complete) {
        await nextTask();
        const until = performance.now() + TASK_BUDGET_MS;
        while (live && !built.complete && performance.now() < until) built.buildNext();
      }
    })();
    return () => {
      live = false;
    };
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
