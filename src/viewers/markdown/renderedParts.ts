// Putting a long rendered document into the page a part at a time.

import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";

import { colourCodeBlocks, type Scheme } from "../../highlight";
import { nextFrame, nextTask } from "../services/nextTask";

/** A document that renders in parts. */
export interface PartSource {
  /** Whether every part was given. */
  readonly done: boolean;
  /**
   * The next part's sanitised markup, of about `units` times the usual
   * amount of source (a source may give the usual amount whatever it asks).
   */
  next(units?: number): string;
  /** A guess of the height of part `i`, as a CSS length. */
  estimate(i: number): string;
}

/**
 * Time spent putting parts in between two frames, after the first part; a
 * part that would end past it waits for the next frame (one part per frame
 * goes in whatever it costs).
 */
const FRAME_BUDGET_MS = 40;
/** The most a part may hold, in usual part sizes. */
const MAX_UNITS = 4;
/** Share of the time left a bigger part is sized to, as parts' costs vary. */
const SIZE_SHARE = 0.6;

/**
 * Renders the parts of `makeParts()` into `ref`: the first at once, the
 * others by task after each drawn frame, as many as fit in a few dozen
 * milliseconds (judged by what the last part took, which also sizes the
 * next), so the window keeps
 * drawing. Each part goes into a block of class `rendered-part` that the
 * web view lays out only when in sight (a document of one part goes in
 * directly). Colours each part's code blocks as it goes in, everything
 * again when the scheme changes, and calls `onDone` once every part is in. Starts again when `makeParts` changes.
 * Answers whether every part is in.
 */
export function useRenderedParts(
  ref: RefObject<HTMLElement | null>,
  makeParts: () => PartSource,
  scheme: Scheme,
  onDone: () => void,
): boolean {
  const [doneRun, setDoneRun] = useState(-1);
  const schemeNow = useRef(scheme);
  schemeNow.current = scheme;
  const finished = useRef(onDone);
  finished.current = onDone;
  const run = useRef(0);

  useLayoutEffect(() => {
    const container = ref.current;
    if (!container) return;
    const mine = ++run.current;
    const live = () => run.current === mine;
    const parts = makeParts();
    container.replaceChildren();
    let index = 0;
    const putNext = (units = 1) => {
      const html = parts.next(units);
      let target: HTMLElement = container;
      if (index === 0 && parts.done) {
        container.innerHTML = html;
      } else {
        target = document.createElement("div");
        target.className = "rendered-part";
        target.style.setProperty("--part-height", parts.estimate(index));
        target.innerHTML = html;
        container.append(target);
      }
      index++;
      void colourCodeBlocks(target, schemeNow.current, live);
    };
    const finish = () => {
      setDoneRun(mine);
      finished.current();
    };
    putNext();
    if (parts.done) finish();
    else
      void (async () => {
        // what a usual part took last, to size the next and tell whether it fits
        let rate = 0;
        while (live() && !parts.done) {
          // after a drawn frame, parts go in by task while the next one fits
          await nextFrame();
          // counted from the first part, as the frame's own drawing may come first
          let start = -1;
          do {
            await nextTask();
            if (!live()) break;
            const before = performance.now();
            if (start < 0) start = before;
            // a part as big as the time left allows, as each part has a fixed cost
            const left = FRAME_BUDGET_MS - (before - start);
            const units = rate > 0 ? Math.max(1, Math.min(MAX_UNITS, Math.floor((left * SIZE_SHARE) / rate))) : 1;
            putNext(units);
            rate = (performance.now() - before) / units;
          } while (live() && !parts.done && performance.now() - start + rate <= FRAME_BUDGET_MS);
        }
        if (live()) finish();
      })();
    return () => {
      run.current++;
    };
  }, [ref, makeParts]);

  // A new scheme colours every block again.
  const coloured = useRef(scheme);
  useEffect(() => {
    const container = ref.current;
    if (!container || coloured.current === scheme) return;
    coloured.current = scheme;
    const mine = run.current;
    void colourCodeBlocks(container, scheme, () => run.current === mine);
  }, [ref, scheme]);

  return doneRun === run.current;
}
