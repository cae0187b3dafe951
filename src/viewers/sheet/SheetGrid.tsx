import { memo, useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { CSSProperties } from "react";

import {
  FONT_PX,
  canvasMeasure,
  columnLetters,
  columnRange,
  columnWidths,
  gridLayout,
  rowKeyModulus,
  rowRange,
} from "./parse/gridLayout";
import type { Range } from "./parse/gridLayout";
import { CellKind, cellKind, cellText } from "./parse/sheetBuilder";
import type { SheetRecord } from "./parse/sheetBuilder";
import "./SheetGrid.css";

interface Area {
  left: number;
  top: number;
  width: number;
  height: number;
}

const NO_AREA: Area = { left: 0, top: 0, width: 0, height: 0 };

let measuringContext: CanvasRenderingContext2D | null | undefined;

function measureContext(): CanvasRenderingContext2D | null {
  if (measuringContext === undefined) {
    try {
      measuringContext = document.createElement("canvas").getContext("2d");
    } catch {
      measuringContext = null;
    }
  }
  return measuringContext;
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

/** Column widths at zoom 1, measured once per table in the body's typeface. */
function measureColumns(sheet: SheetRecord): number[] {
  const family = getComputedStyle(document.body).fontFamily || "sans-serif";
  const context = measureContext();
  return columnWidths(sheet, canvasMeasure(context, family, tabularExtra(context, family)));
}

const ALIGN: Record<number, string> = { [CellKind.Number]: "sheet-cell num", [CellKind.Centred]: "sheet-cell center" };

interface RowProps {
  sheet: SheetRecord;
  /** Table row shown, or past the table's end for an empty numbered row. */
  row: number;
  top: number;
  cols: Range;
  offsets: readonly number[];
  numberWidth: number;
  className: string;
}

const SheetRow = memo(function SheetRow({ sheet, row, top, cols, offsets, numberWidth, className }: RowProps) {
  const cells = [];
  const inTable = row < sheet.rows;
  for (let c = cols.from; c < cols.to; c++) {
    const text = inTable && c < sheet.cols ? cellText(sheet, row, c) : "";
    cells.push(
      <div
        key={c}
        className={ALIGN[inTable ? cellKind(sheet, row, c) : 0] ?? "sheet-cell"}
        style={{ left: numberWidth + offsets[c]!, width: offsets[c + 1]! - offsets[c]! }}
        title={text || undefined}
      >
        {text}
      </div>,
    );
  }
  return (
    <div className={className} style={{ top }} data-row={row + 1}>
      <div className="sheet-rowhead" style={{ width: numberWidth }}>
        {row + 1}
      </div>
      {cells}
    </div>
  );
});

/**
 * One table as a spreadsheet: lettered columns, numbered rows, an optional
 * header row that stays in view. Only rows and columns near the visible area
 * are drawn.
 */
export function SheetGrid({ sheet, zoom }: { sheet: SheetRecord; zoom: number }) {
  const scroller = useRef<HTMLDivElement>(null);
  const [area, setArea] = useState<Area>(NO_AREA);
  const widths = useMemo(() => measureColumns(sheet), [sheet]);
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

  const h = layout.rowHeight;
  const rows = rowRange(layout, area.top, area.height);
  const cols = columnRange(layout, area.left, area.width);
  const k = rowKeyModulus(rows.to - rows.from);
  const first = sheet.header ? 1 : 0;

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
    <div ref={scroller} className="sheet-scroll" style={style} onScroll={read} tabIndex={0}>
      <div className="sheet-canvas" style={{ width: layout.width, height: layout.height }}>
        <div className="sheet-head" style={{ width: layout.width, height: layout.headHeight }}>
          <div className="sheet-letters">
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
              className="sheet-row sheet-header-row"
            />
          )}
        </div>
        {body}
      </div>
    </div>
  );
}
