import { useEffect, useRef, useState } from "react";

import { assetUrl, errorText } from "../../platform";
import { readBytes } from "../services/loaders";
import type { DocumentRecord } from "../types";
import type { OpenedArchive } from "./archiveClient";

export type ArchiveState =
  | { state: "loading" }
  | { state: "ready"; archive: OpenedArchive }
  | { state: "error"; message: string };

export const READ_FAILED = "This archive could not be read. ";

/**
 * Reads and lists the document in the archive worker. After a change on
 * disk the old listing stays until the new one is ready; a listing that is
 * no longer shown has its worker ended.
 */
export function useArchive(doc: Pick<DocumentRecord, "path" | "modified" | "ext" | "name" | "size">): ArchiveState {
  const [state, setState] = useState<ArchiveState>({ state: "loading" });
  const shown = useRef<OpenedArchive | null>(null);

  useEffect(() => () => shown.current?.close(), []);

  useEffect(() => {
    let current = true;
    (async () => {
      const { loadArchive } = await import("./archiveClient");
      const url = `${assetUrl(doc.path)}?v=${doc.modified}`;
      const archive = await loadArchive(url, () => readBytes(doc.path), {
        size: doc.size,
        extension: doc.ext,
        name: doc.name,
      });
      if (!current) return archive.close();
      const previous = shown.current;
      shown.current = archive;
      setState({ state: "ready", archive });
      previous?.close();
    })().catch((error: unknown) => {
      if (!current) return;
      const message = errorText(error);
      setState({ state: "error", message: message.startsWith("Could not read the file") ? message : READ_FAILED + message });
    });
    return () => {
      current = false;
    };
  }, [doc.path, doc.modified, doc.ext, doc.name, doc.size]);

  return state;
}
