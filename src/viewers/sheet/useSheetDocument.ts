import { useEffect, useRef, useState } from "react";

import { errorText } from "../../platform";
import { workerSource } from "../services/loaders";
import type { LoadState } from "../services/loaders";
import type { DocumentRecord } from "../types";
import type { SheetRecord } from "./parse/sheetBuilder";
import { parseSheets } from "./sheetClient";
import { afterFrame } from "./useColumnWidths";

/**
 * The document's sheets, parsed in a worker; again when the path or stamp
 * changes. The worker fetches the bytes, or they are handed to it, and an
 * answer for an older version is dropped with its worker. `prepare` runs on
 * the sheets a frame before they are shown.
 */
export function useSheetDocument(
  doc: Pick<DocumentRecord, "path" | "modified" | "ext">,
  prepare?: (sheets: SheetRecord[]) => void,
): LoadState<SheetRecord[]> {
  const [state, setState] = useState<LoadState<SheetRecord[]>>({ state: "loading" });
  const preparing = useRef(prepare);
  preparing.current = prepare;

  useEffect(() => {
    let live = true;
    let cancel = () => {};
    workerSource(doc.path)
      .then((source) => {
        if (!live) return null;
        const job = parseSheets(source, doc.ext);
        cancel = job.cancel;
        return job.promise;
      })
      .then(async (sheets) => {
        if (!live || !sheets) return null;
        preparing.current?.(sheets);
        await afterFrame();
        return sheets;
      })
      .then(
        (sheets) => {
          if (live && sheets) setState({ state: "ready", value: sheets });
        },
        (reason: unknown) => {
          if (live) setState({ state: "error", message: errorText(reason) });
        },
      );
    return () => {
      live = false;
      cancel();
    };
  }, [doc.path, doc.modified, doc.ext]);

  return state;
}
