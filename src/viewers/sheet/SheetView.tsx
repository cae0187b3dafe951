import { useId, useRef } from "react";

import { FailureView, LoadingView } from "../services/ViewerMessages";
import { useStatistics } from "../services/contexts";
import { countLabel } from "../services/countLabel";
import { useViewState } from "../services/viewState";
import type { ViewerProps } from "../types";
import { SheetGrid } from "./SheetGrid";
import type { SheetRecord } from "./parse/sheetBuilder";
import { prepareColumnWidths } from "./useColumnWidths";
import { useSheetDocument } from "./useSheetDocument";

export const NO_SHEETS = "This workbook has no sheets.";

/** The statistics entries for a table: its size, or "Empty sheet". */
export function sheetSize(sheet: SheetRecord): string {
  return sheet.rows === 0 ? "Empty sheet" : `${countLabel(sheet.rows, "row")} × ${countLabel(sheet.cols, "column")}`;
}

/** The index of the sheet shown: the stored one, held below the count. */
const shownIndex = (stored: number, count: number): number => Math.min(Math.max(0, stored), count - 1);

export function SheetView({ doc, zoom }: ViewerProps) {
  const [stored] = useViewState(doc, "sheet", 0);
  const now = useRef({ stored, zoom });
  now.current = { stored, zoom };
  // The first screen's widths are measured before the grid first draws.
  const state = useSheetDocument(doc, (sheets) => {
    const sheet = sheets[shownIndex(now.current.stored, sheets.length)];
    if (sheet) prepareColumnWidths(sheet, now.current.zoom);
  });
  if (state.state === "loading") return <LoadingView />;
  if (state.state === "error") return <FailureView message={state.message} />;
  if (state.value.length === 0) return <FailureView message={NO_SHEETS} />;
  return <Sheets doc={doc} zoom={zoom} sheets={state.value} />;
}

function Sheets({ doc, zoom, sheets }: Pick<ViewerProps, "doc" | "zoom"> & { sheets: SheetRecord[] }) {
  const [stored, store] = useViewState(doc, "sheet", 0);
  const index = shownIndex(stored, sheets.length);
  const sheet = sheets[index]!;
  const name = useId();

  useStatistics(doc, [sheets.length > 1 ? countLabel(sheets.length, "sheet") : null, sheetSize(sheet)]);

  return (
    <div className="sheet">
      <SheetGrid key={index} sheet={sheet} zoom={zoom} />
      {sheets.length > 1 && (
        <div className="sheet-tabs" role="group" aria-label="Sheets">
          <div className="segmented" role="radiogroup" aria-label="Sheets">
            {sheets.map((s, i) => (
              <label key={i} title={s.name}>
                <input type="radio" name={name} checked={i === index} onChange={() => store(i)} />
                {s.name}
              </label>
            ))}
          </div>
        </div>
      )}
    </div>
  );
}
