import { useEffect, useRef } from "react";

import { errorText, inApp, invoke } from "../platform";
import { baseName } from "../viewers/services/paths";
import type { DocumentRecord } from "../viewers/types";

export const PANE_CHECK_MS = 2000;

/** The file's stamp; null when it cannot be examined or the call fails. */
export async function modifiedStamp(path: string): Promise<number | null> {
  try {
    return await invoke<number | null>("document_modified", { path });
  } catch (e) {
    console.warn("document_modified:", e);
    return null;
  }
}

/**
 * Watches a shown document's file: at once, every 2 s while the page is
 * visible, and when the window gets the focus. A new stamp is examined again
 * and the fresh record handed to `changed`; answers that arrive after the
 * pane moved on to another document or stamp are dropped.
 */
export function useDocumentWatch(
  doc: DocumentRecord | null,
  changed: (record: DocumentRecord) => void,
  error: (text: string) => void,
): void {
  const handlers = useRef({ changed, error });
  handlers.current = { changed, error };
  const path = doc?.path;
  const modified = doc?.modified;

  useEffect(() => {
    if (path === undefined || modified === undefined || !inApp) return;
    let live = true;
    const check = async () => {
      const stamp = await modifiedStamp(path);
      if (!live || stamp === null || stamp === modified) return;
      try {
        const fresh = await invoke<DocumentRecord>("stat_document", { path });
        if (live) handlers.current.changed(fresh);
      } catch (e) {
        if (live) handlers.current.error(`${baseName(path)}: ${errorText(e)}`);
      }
    };
    void check();
    const timer = setInterval(() => {
      if (document.visibilityState === "visible") void check();
    }, PANE_CHECK_MS);
    const onFocus = () => void check();
    window.addEventListener("focus", onFocus);
    return () => {
      live = false;
      clearInterval(timer);
      window.removeEventListener("focus", onFocus);
    };
  }, [path, modified]);
}
