// A table's column widths, measured in slices between turns of the window:
// the columns that fill the window at once, then the columns in view first
// and the rest from the left.
import { useEffect, useMemo, useRef, useState } from "react";
import type { RefObject } from "react";

import { nextTask } from "../services/nextTask";
import { nextFrame } from "../services/nextTask";
import { ColumnMeasurer, FONT_PX, canvasMeasure } from "./parse/gridLayout";
import type { Measure, Range } from "./parse/gridLayout";
import type { SheetRecord } from "./parse/sheetBuilder";

/** Measuring before the first drawing stops after this long. */
const FIRST_MS = 50;
/** One slice of measuring between turns of the window. */
const SLICE_MS = 16;
/** Slices wait for a drawn frame at least this often. */
const FRAME_EVERY_MS = 40;

const contexts: (CanvasRenderingContext2D | null)[] = [];

/** A measuring context of its own per weight, so the font is set once. */
function measureContext(index: number): CanvasRenderingContext2D | null {
  if (contexts[index] === undefined) {
    try {
      contexts[index] = document.createElement("canvas").getContext("2d");
    } catch {
      contexts[index] = null;
    }
  }
  return contexts[index]!;
}

const FIGURES = "0000000000";

/** How much wider a tabular figure is than the canvas's proportional one. */
function tabularExtra(context: CanvasRenderingContext2D | null, family: string): number {
  if (!context) return 0;
  const probe = document.createElement("span");
  probe.textContent = FIGURES;
  probe.style.cssText = `position:absolute;visibility:hidden;white-space:pre;font:400 ${FONT_PX}px ${family};font-variant-numeric:tabular-nums`;
  document.body.append(probe);
  const tabular = probe.getBoundingClientRect().width;
  probe.remove();
  context.font = `400 ${FONT_PX}px ${family}`;
  return Math.max(0, (tabular - context.measureText(FIGURES).width) / FIGURES.length);
}

/** Measures in the body's typeface, as the cells show. */
function bodyMeasure(): Measure {
  const family = getComputedStyle(document.body).fontFamily || "sans-serif";
  const regular = measureContext(0);
  const extra = tabularExtra(regular, family);
  const normal = canvasMeasure(regular, family, extra);
  const bold = canvasMeasure(measureContext(1), family, extra);
  return (text, weight) => (weight === 600 ? bold : normal)(text, weight);
}

/** Measures columns from the left until they fill `width` pixels or the time is up. */
function measureFirst(measurer: ColumnMeasurer, zoom: number, width: number): void {
  const end = performance.now() + FIRST_MS;
  let x = 0;
  for (let c = 0; c < measurer.widths.length && x < width && performance.now() < end; c++) {
    measurer.measureColumn(c);
    x += measurer.widths[c]! * zoom;
  }
}

function firstMeasurer(sheet: SheetRecord, zoom: number): ColumnMeasurer {
  const made = new ColumnMeasurer(sheet, bodyMeasure());
  measureFirst(made, zoom, (typeof window === "undefined" ? 0 : window.innerWidth) + 200);
  return made;
}

/** Measurers made before their grid, so its first drawing measures nothing. */
const prepared = new WeakMap<SheetRecord, ColumnMeasurer>();

/**
 * Measures the columns of the sheet's first screen now; the grid that shows
 * the sheet starts from these widths. Lets a viewer do this in a task of its
 * own before it draws the grid.
 */
export function prepareColumnWidths(sheet: SheetRecord, zoom: number): void {
  if (!prepared.has(sheet)) prepared.set(sheet, firstMeasurer(sheet, zoom));
}

/**
 * Resolves once the window has drawn a frame since (or after a short wait
 * where it draws none), so work before and after it fall in different frames.
 */
export const afterFrame = (): Promise<void> => nextFrame(50);

/** Resolves when the window has started `n` frames (or tasks, where it draws none). */
export async function frames(n: number): Promise<void> {
  for (let i = 0; i < n; i++) await nextFrame();
}

export interface ColumnWidths {
  /** Widths at zoom 1; a column not measured yet has the narrowest width. */
  widths: readonly number[];
  measuring: boolean;
}

/**
 * The sheet's column widths. `view` holds the columns drawn last; they are
 * measured before the others and shown as soon as they are. Measuring the
 * rest waits for `start`.
 */
export function useColumnWidths(
  sheet: SheetRecord,
  zoom: number,
  view: RefObject<Range>,
  start = true,
): ColumnWidths {
  const measurer = useMemo(
    () => prepared.get(sheet) ?? firstMeasurer(sheet, zoom),
    // zoom only sizes the first measuring
    [sheet],
  );
  const [shown, setShown] = useState(0);
  // A copy per showing, so the layout sees a new array when widths change.
  const widths = useMemo(() => measurer.widths.slice(), [measurer, shown]);
  const showing = useRef(widths);
  showing.current = widths;

  useEffect(() => {
    if (measurer.complete || !start) return;
    let live = true;
    // Widths away from the view are shown once all are measured: showing
    // them on the way would lay out the whole width again and again.
    const viewChanged = ({ from, to }: Range) => {
      for (let c = from; c < Math.min(to, measurer.widths.length); c++) {
        if (measurer.widths[c] !== showing.current[c]) return true;
      }
      return false;
    };
    void (async () => {
      // The grid's last drawing is shown before measuring goes on.
      await frames(2);
      let frameAt = performance.now();
      while (!measurer.complete) {
        if (performance.now() - frameAt >= FRAME_EVERY_MS) {
          await nextFrame();
          frameAt = performance.now();
        }
        await nextTask();
        if (!live) return;
        const end = performance.now() + SLICE_MS;
        const range = view.current ?? { from: 0, to: 0 };
        measurer.run(range.from, range.to, () => performance.now() < end);
        if (measurer.complete || viewChanged(range)) {
          setShown((n) => n + 1);
          // The new widths are drawn in a frame of their own.
          await nextTask();
          await frames(2);
          frameAt = performance.now();
        }
      }
    })();
    return () => {
      live = false;
    };
  }, [measurer, view, start]);

  return { widths, measuring: !measurer.complete };
}
