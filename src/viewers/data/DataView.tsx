import { useEffect, useRef, useState } from "react";

import { errorText } from "../../platform";
import { FailureView, LoadingView } from "../services/ViewerMessages";
import { ViewerToolbar } from "../services/ViewerToolbar";
import { useStatistics } from "../services/contexts";
import { countLabel } from "../services/countLabel";
import { workerSource } from "../services/loaders";
import type { LoadState } from "../services/loaders";
import { useViewState } from "../services/viewState";
import type { DocumentRecord, ViewerProps } from "../types";
import { SheetGrid } from "../sheet/SheetGrid";
import { afterFrame, prepareColumnWidths } from "../sheet/useColumnWidths";
import type { SheetRecord } from "../sheet/parse/sheetBuilder";
import { DataFile, FileUnread } from "./dataClient";
import { ROW_LIMIT } from "./parse/dataFile";
import "./DataView.css";

/** How long one view's row count may run before it is given up. */
export const COUNT_BUDGET_MS = 3000;

const NO_TABLES = "This database has no tables.";
const grouping = new Intl.NumberFormat();

/** The file open in its worker; closed when the view goes or the file changes. */
function useDataFile(doc: Pick<DocumentRecord, "path" | "modified" | "ext">): LoadState<DataFile> {
  const [state, setState] = useState<LoadState<DataFile>>({ state: "loading" });
  useEffect(() => {
    let live = true;
    let opened: DataFile | null = null;
    setState({ state: "loading" });
    workerSource(doc.path)
      .then(
        (source) =>
          live
            ? DataFile.open(source, doc.ext).catch((e: unknown) => {
                if (e instanceof FileUnread) throw e;
                throw new Error(`This file could not be read. ${errorText(e)}`);
              })
            : null,
      )
      .then(
        (file) => {
          if (!file) return;
          if (!live) return file.close();
          opened = file;
          setState({ state: "ready", value: file });
        },
        (reason: unknown) => live && setState({ state: "error", message: errorText(reason) }),
      );
    return () => {
      live = false;
      opened?.close();
    };
  }, [doc.path, doc.modified, doc.ext]);
  return state;
}

/** Row counts of every table, the shown one first, one at a time. */
function useCounts(file: DataFile, shown: number): (number | null | undefined)[] {
  const [counts, setCounts] = useState<(number | null | undefined)[]>([]);
  useEffect(() => {
    let live = true;
    setCounts([]);
    const order = [shown, ...file.tables.keys()].filter((i, at, all) => all.indexOf(i) === at);
    (async () => {
      for (const index of order) {
        const rows = await file.count(index, COUNT_BUDGET_MS);
        if (!live) return;
        setCounts((previous) => {
          const next = previous.slice();
          next[index] = rows;
          return next;
        });
      }
    })().catch(() => {});
    return () => {
      live = false;
    };
    // the order only matters when counting starts
  }, [file]);
  return counts;
}

export function DataView({ doc, zoom }: ViewerProps) {
  const state = useDataFile(doc);
  if (state.state === "loading") return <LoadingView />;
  if (state.state === "error") return <FailureView message={state.message} />;
  if (state.value.tables.length === 0) return <FailureView message={NO_TABLES} />;
  return <Tables doc={doc} zoom={zoom} file={state.value} />;
}

function Tables({ doc, zoom, file }: Pick<ViewerProps, "doc" | "zoom"> & { file: DataFile }) {
  const [stored, store] = useViewState(doc, "table", 0);
  const index = Math.min(Math.max(0, stored), file.tables.length - 1);
  const counts = useCounts(file, index);
  const [table, setTable] = useState<LoadState<SheetRecord>>({ state: "loading" });
  const zoomNow = useRef(zoom);
  zoomNow.current = zoom;

  useEffect(() => {
    let live = true;
    setTable({ state: "loading" });
    file.load(index).then(
      async (sheet) => {
        if (!live) return;
        // The first screen's widths are measured before the grid first draws.
        prepareColumnWidths(sheet, zoomNow.current);
        await afterFrame();
        if (live) setTable({ state: "ready", value: sheet });
      },
      (e: unknown) => live && setTable({ state: "error", message: `This table could not be read. ${errorText(e)}` }),
    );
    return () => {
      live = false;
    };
  }, [file, index]);

  // A table that loaded fewer rows than the limit has that many rows.
  const loaded = table.state === "ready" ? table.value.rows - 1 : null;
  const known = counts[index] ?? (loaded !== null && loaded < ROW_LIMIT ? loaded : null);
  const limited = known !== null ? known > ROW_LIMIT : loaded === ROW_LIMIT;
  useStatistics(doc, [
    file.tables.length > 1 ? countLabel(file.tables.length, "table") : null,
    known !== null ? countLabel(known, "row") : null,
    limited ? `showing the first ${grouping.format(ROW_LIMIT)}` : null,
  ]);

  return (
    <div className="sheet data-view">
      {file.tables.length > 1 && (
        <ViewerToolbar>
          <select className="data-pick" aria-label="Table" value={index} onChange={(e) => store(Number(e.target.value))}>
            {file.tables.map((t, i) => (
              <option key={i} value={i}>
                {t.name}
              </option>
            ))}
          </select>
        </ViewerToolbar>
      )}
      {table.state === "loading" && <LoadingView />}
      {table.state === "error" && <FailureView message={table.message} />}
      {table.state === "ready" && <SheetGrid key={index} sheet={table.value} zoom={zoom} />}
    </div>
  );
}
