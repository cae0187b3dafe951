import { useEffect, useRef, useState } from "react";

import { errorText } from "../../platform";
import { readBytes } from "../services/loaders";
import type { DocumentRecord } from "../types";
import type { OpenedArchive } from "./archiveClient";

export type ArchiveState =
  | { state: "loading" }
  | { state: "ready"; archive: OpenedArchive }
  | { state: "error"; message: string };

export const READ_FAILED = "This archive could not be read. ";

/**
 * Loads the document's bytes and lists them in the archive worker. After a
 * change on disk the old listing stays until the new one is ready; a
 * listing that is no longer shown has its worker ended.
 */
export function useArchive(doc: Pick<DocumentRecord, "path" | "modified" | "ext" | "name">): ArchiveState {
  const [state, setState] = useState<ArchiveState>({ state: "loading" });
  const shown = useRef<OpenedArchive | null>(null);

  useEffect(() => () => shown.current?.close(), []);

  useEffect(() => {
    let current = true;
    (async () => {
      let bytes: ArrayBuffer;
      try {
        bytes = await readBytes(doc.path);
      } catch (error) {
        if (current) setState({ state: "error", message: errorText(error) });
        return;
      }
      if (!current) return;
      try {
        const { loadArchive } = await import("./archiveClient");
        const archive = await loadArchive(bytes, doc.ext, doc.name);
        if (!current) return archive.close();
        const previous = shown.current;
        shown.current = archive;
        setState({ state: "ready", archive });
        previous?.close();
      } catch (error) {
        if (current) setState({ state: "error", message: READ_FAILED + errorText(error) });
      }
    })();
    return () => {
      current = false;
    };
  }, [doc.path, doc.modified, doc.ext, doc.name]);

  return state;
}
