import { createContext, useCallback, useContext, useEffect, useRef } from "react";

import type { DocumentRecord } from "../types";
import type { ViewerId } from "../viewerTable";

/** The header element a viewer renders its controls into, if any. */
export const ToolbarSlotContext = createContext<HTMLElement | null>(null);

/** True while the viewer's pane is the focused one (true without panes). */
export const ActivePaneContext = createContext(true);

export const useActivePane = (): boolean => useContext(ActivePaneContext);

/** A getter that always reads the current flag, for long-lived key handlers. */
export function useActivePaneGetter(): () => boolean {
  const active = useContext(ActivePaneContext);
  const ref = useRef(active);
  ref.current = active;
  return useCallback(() => ref.current, []);
}

export interface ViewerContextValue {
  doc: DocumentRecord;
  viewer: ViewerId | null;
}

/** The document and viewer a pane shows; read by the failure view. */
export const ViewerContext = createContext<ViewerContextValue | null>(null);

export type StatisticsReporter = (path: string, entries: string[]) => void;

export const StatisticsContext = createContext<StatisticsReporter>(() => {});

/**
 * Hands the document's statistics line to the status bar. Empty entries are
 * left out; the line is sent again only when the path or its text changes,
 * so viewers may call this on every render.
 */
export function useStatistics(doc: { path: string }, entries: readonly (string | null | undefined)[]): void {
  const report = useContext(StatisticsContext);
  const line = entries.filter((e): e is string => !!e);
  const joined = line.join("\n");
  const latest = useRef(line);
  latest.current = line;
  useEffect(() => {
    report(doc.path, latest.current);
  }, [report, doc.path, joined]);
}
