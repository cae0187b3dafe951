import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { CSSProperties } from "react";

import { CellTipBox, useCellTip } from "./CellTip";
import {
  FONT_PX,
  columnLetters,
  columnRange,
  firstAbove,
  gridLayout,
  rowKeyModulus,
  rowRange,
} from "./parse/gridLayout";
import type { Range } from "./parse/gridLayout";
import { CellKind, cellKind, cellText } from "./parse/sheetBuilder";
import type { SheetRecord } from "./parse/sheetBuilder";
import { frames, useColumnWidths } from "./useColumnWidths";
import "./SheetGrid.css";

interface Area {
  left: number;
  top: number;
  width: number;
  height: number;
}

const NO_AREA: Area = { left: 0, top: 0, width: 0, height: 0 };

/** The same range object while its ends stay, so rows see an unchanged prop. */
function useStableRange(range: Range): Range {
  const kept = useRef(range);
  if (kept.current.from !== range.from || kept.current.to !== range.to) kept.current = range;
  return kept.current;
}

/**
 * Rows and heads reach only to the last drawn column, not across the whole
 * table: wider boxes make every frame slower to draw, and widths measured
 * out of view would lay them all out again.
 */
const drawnWidth = (numberWidth: number, offsets: readonly number[], cols: Range): number =>
  numberWidth + offsets[cols.to]!;

/** How much of the margins around the view is drawn. */
const Margins = { None: 0, Rows: 1, All: 2 } as const;

const ALIGN: Record<number, string> = { [CellKind.Number]: "sheet-cell num", [CellKind.Centred]: "sheet-cell center" };

interface RowProps {
  sheet: SheetRecord;
  /** Table row shown, or past the table's end for an empty numbered row. */
  row: number;
  top: number;
  cols: Range;
  offsets: readonly number[];
  numberWidth: number;
  /** The row's width: to the last column drawn once the margins are. */
  width: number;
  className: string;
}

/** Rows draw again only when what they show changes, not on every scroll. */
function sameRow(a: RowProps, b: RowProps): boolean {
  if (
    a.sheet !== b.sheet ||
    a.row !== b.row ||
    a.top !== b.top ||
    a.cols.from !== b.cols.from ||
    a.cols.to !== b.cols.to ||
    a.numberWidth !== b.numberWidth ||
    a.width !== b.width ||
    a.className !== b.className
  ) {
    return false;
  }
  if (a.offsets === b.offsets) return true;
  for (let c = a.cols.from; c <= a.cols.to; c++) if (a.offsets[c] !== b.offsets[c]) return false;
  return true;
}

const SheetRow = memo(function SheetRow({ sheet, row, top, cols, offsets, numberWidth, width, className }: RowProps) {
  const cells = [];
  const inTable = row < sheet.rows;
  for (let c = cols.from; c < cols.to; c++) {
    const text = inTable && c < sheet.cols ? cellText(sheet, row, c) : "";
    cells.push(
      <div
        key={c}
        className={ALIGN[inTable ? cellKind(sheet, row, c) : 0] ?? "sheet-cell"}
        style={{ left: numberWidth + offsets[c]!, width: offsets[c + 1]! - offsets[c]! }}
      >
        {text}
      </div>,
    );
  }
  return (
    <div className={className} style={{ top, width }} data-row={row + 1}>
      <div className="sheet-rowhead" style={{ width: numberWidth }}>
        {row + 1}
      </div>
      {cells}
    </div>
  );
}, sameRow);

/**
 * One table as a spreadsheet: lettered columns, numbered rows, an optional
 * header row that stays in view. Only rows and columns near the visible area
 * are drawn.
 */
export function SheetGrid({ sheet, zoom }: { sheet: SheetRecord; zoom: number }) {
  const scroller = useRef<HTMLDivElement>(null);
  const [area, setArea] = useState<Area>(NO_AREA);
  // The first drawing leaves out the rows and columns around the view; the
  // rows follow once that frame is drawn, then the columns, each in a frame
  // of its own, and only then does column measuring go on.
  const [margins, setMargins] = useState<number>(Margins.None);
  useEffect(() => {
    let live = true;
    void (async () => {
      await frames(2);
      if (live) setMargins(Margins.Rows);
      await frames(2);
      if (live) setMargins(Margins.All);
    })();
    return () => {
      live = false;
    };
  }, []);
  const drawn = useRef<Range>({ from: 0, to: 0 });
  const { widths, measuring } = useColumnWidths(sheet, zoom, drawn, margins === Margins.All);
  const layout = useMemo(
    () => gridLayout(sheet, widths, zoom, area.width, area.height),
    [sheet, widths, zoom, area.width, area.height],
  );

  const read = useCallback(() => {
    const el = scroller.current;
    if (!el) return;
    const next = { left: el.scrollLeft, top: el.scrollTop, width: el.clientWidth, height: el.clientHeight };
    setArea((prev) =>
      prev.left === next.left && prev.top === next.top && prev.width === next.width && prev.height === next.height
        ? prev
        : next,
    );
  }, []);

  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    read();
    const observer = new ResizeObserver(read);
    observer.observe(el);
    return () => observer.disconnect();
  }, [read]);

  // Widths measured left of the view keep the column at its left edge in place.
  const laidOut = useRef({ widths, zoom, offsets: layout.offsets });
  useLayoutEffect(() => {
    const before = laidOut.current;
    laidOut.current = { widths, zoom, offsets: layout.offsets };
    const el = scroller.current;
    if (!el || before.widths === widths || before.zoom !== zoom || el.scrollLeft <= 0) return;
    const edge = firstAbove(before.offsets, el.scrollLeft) - 1;
    const shift = (layout.offsets[edge] ?? 0) - (before.offsets[edge] ?? 0);
    if (shift !== 0) el.scrollLeft += shift;
  }, [widths, zoom, layout.offsets]);

  // A tooltip belongs to the cell under the pointer, which moves away when
  // the grid scrolls, resizes or is laid out again.
  const { tip, hide: hideTip, onPointerMove } = useCellTip(scroller);
  useEffect(hideTip, [hideTip, area, layout]);

  const h = layout.rowHeight;
  const around = rowRange(layout, area.top, area.height);
  const rows = margins >= Margins.Rows ? around : rowRange(layout, area.top, area.height, 0);
  const aroundCols = columnRange(layout, area.left, area.width);
  const cols = useStableRange(margins === Margins.All ? aroundCols : columnRange(layout, area.left, area.width, 0));
  drawn.current = cols;
  // Keys as with the margins drawn, so rows keep their keys when they come.
  const k = rowKeyModulus(around.to - around.from);
  const first = sheet.header ? 1 : 0;
  // Rows are as wide from the first drawing on, so the margins only add cells.
  const headWidth = drawnWidth(layout.rowNumberWidth, layout.offsets, aroundCols);

  const body = [];
  for (let i = rows.from; i < rows.to; i++) {
    const row = i + first;
    body.push(
      <SheetRow
        key={row % k}
        sheet={sheet}
        row={row}
        top={layout.headHeight + i * h}
        cols={cols}
        offsets={layout.offsets}
        numberWidth={layout.rowNumberWidth}
        width={headWidth}
        className="sheet-row"
      />,
    );
  }

  const heads = [];
  for (let c = cols.from; c < cols.to; c++) {
    heads.push(
      <div
        key={c}
        className="sheet-colhead"
        style={{ left: layout.rowNumberWidth + layout.offsets[c]!, width: layout.offsets[c + 1]! - layout.offsets[c]! }}
      >
        {columnLetters(c)}
      </div>,
    );
  }

  const style = { fontSize: FONT_PX * zoom, "--sheet-row": `${h}px` } as CSSProperties;
  return (
    <div
      ref={scroller}
      className="sheet-scroll"
      style={style}
      onScroll={read}
      onPointerMove={onPointerMove}
      onPointerLeave={hideTip}
      onPointerDown={hideTip}
      onKeyDown={hideTip}
      tabIndex={0}
      aria-busy={measuring || undefined}
    >
      <div className="sheet-canvas" style={{ width: layout.width, height: layout.height }}>
        <div className="sheet-head" style={{ width: headWidth, height: layout.headHeight }}>
          <div className="sheet-letters" style={{ width: headWidth }}>
            <div className="sheet-corner" style={{ width: layout.rowNumberWidth }} />
            {heads}
          </div>
          {sheet.header && (
            <SheetRow
              sheet={sheet}
              row={0}
              top={h}
              cols={cols}
              offsets={layout.offsets}
              numberWidth={layout.rowNumberWidth}
              width={headWidth}
              className="sheet-row sheet-header-row"
            />
          )}
        </div>
        {body}
      </div>
      {tip && <CellTipBox tip={tip} />}
    </div>
  );
}
