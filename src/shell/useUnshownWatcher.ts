import { useEffect, useRef, useState } from "react";
import type { RefObject } from "react";

import { inApp } from "../platform";
import type { RootCore } from "./rootState";
import { shownPaths } from "./paneLayout";
import { modifiedStamp } from "./useDocumentWatch";

export const UNSHOWN_CHECK_MS = 5000;

/**
 * Every 5 s while the page is visible, asks for the stamps of the open
 * documents that no pane shows, one after another, and marks the changed
 * ones. Showing a document removes its mark (its pane reloads it).
 */
export function useUnshownWatcher(
  core: RefObject<RootCore>,
  shown: readonly string[],
): ReadonlySet<string> {
  const [changed, setChanged] = useState<ReadonlySet<string>>(new Set());
  const busy = useRef(false);

  useEffect(() => {
    if (!inApp) return;
    let live = true;
    const tick = async () => {
      if (busy.current || document.visibilityState !== "visible") return;
      busy.current = true;
      try {
        for (const doc of core.current.documents) {
          if (!live) return;
          if (shownPaths(core.current.layout).includes(doc.path)) continue;
          const stamp = await modifiedStamp(doc.path);
          const open = core.current.documents.some((d) => d.path === doc.path);
          if (live && open && stamp !== null && stamp !== doc.modified) {
            setChanged((s) => (s.has(doc.path) ? s : new Set(s).add(doc.path)));
          }
        }
      } finally {
        busy.current = false;
      }
    };
    const timer = setInterval(() => void tick(), UNSHOWN_CHECK_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [core]);

  const key = shown.join("\n");
  useEffect(() => {
    setChanged((s) => {
      if (!shown.some((p) => s.has(p))) return s;
      const next = new Set(s);
      for (const p of shown) next.delete(p);
      return next;
    });
    // `key` stands for the shown paths
  }, [key]);

  return changed;
}
