// The main window's panes as a value: one or two entries and the index of the
// focused one. Every rule here is a pure function of the layout.

export interface PaneEntry {
  /** Keys the pane's view only. */
  id: number;
  path: string | null;
  zoom: number;
}

export interface PaneLayout {
  panes: PaneEntry[];
  focus: number;
}

let nextPaneId = 0;

export function makePane(path: string | null, zoom: number): PaneEntry {
  return { id: nextPaneId++, path, zoom };
}

export function startLayout(zoom: number): PaneLayout {
  return { panes: [makePane(null, zoom)], focus: 0 };
}

const withPath = (pane: PaneEntry, path: string | null): PaneEntry =>
  pane.path === path ? pane : { ...pane, path };

/** Focuses the pane that shows the path, else shows it in the focused pane. */
export function showRule(layout: PaneLayout, path: string): PaneLayout {
  const at = layout.panes.findIndex((p) => p.path === path);
  if (at !== -1) return at === layout.focus ? layout : { ...layout, focus: at };
  return {
    ...layout,
    panes: layout.panes.map((p, i) => (i === layout.focus ? withPath(p, path) : p)),
  };
}

/** Shows the path in the other pane, adding one when there is only one. */
export function openBesideRule(layout: PaneLayout, path: string): PaneLayout {
  const { panes, focus } = layout;
  if (panes[focus].path === path) return layout;
  if (panes.length === 1) {
    return { panes: [panes[0], makePane(path, panes[0].zoom)], focus: 1 };
  }
  const other = 1 - focus;
  return {
    panes: panes.map((p, i) => (i === other ? withPath(p, path) : p)),
    focus: other,
  };
}

/**
 * Two panes become the focused one alone; one pane gets a second pane showing
 * the next document after pane 0's (wrapping to the first other one).
 */
export function splitToggle(layout: PaneLayout, documents: readonly { path: string }[]): PaneLayout {
  if (layout.panes.length === 2) {
    return { panes: [layout.panes[layout.focus]], focus: 0 };
  }
  const first = layout.panes[0];
  const at = documents.findIndex((d) => d.path === first.path);
  const other = (d: { path: string }) => d.path !== first.path;
  const next = documents.slice(at + 1).find(other) ?? documents.find(other);
  return { panes: [first, makePane(next?.path ?? null, first.zoom)], focus: 1 };
}

export function closePane(layout: PaneLayout, index: number): PaneLayout {
  if (layout.panes.length < 2) return layout;
  return { panes: layout.panes.filter((_, i) => i !== index), focus: 0 };
}

export function setPaneZoom(layout: PaneLayout, index: number, zoom: number): PaneLayout {
  const pane = layout.panes[index];
  if (!pane || pane.zoom === zoom) return layout;
  return {
    ...layout,
    panes: layout.panes.map((p, i) => (i === index ? { ...p, zoom } : p)),
  };
}

/**
 * After a document closed: each pane that showed it takes the nearest
 * remaining document that no pane shows (forwards from the closed index, then
 * backwards). A second pane that finds nothing is removed.
 */
export function closeReplacement(
  layout: PaneLayout,
  closedPath: string,
  remaining: readonly { path: string }[],
  index: number,
): PaneLayout {
  const candidates = [
    ...remaining.slice(index),
    ...remaining.slice(0, index).reverse(),
  ].map((d) => d.path);
  const shown = new Set(
    layout.panes.map((p) => p.path).filter((p) => p !== null && p !== closedPath),
  );
  let emptied = -1;
  const panes = layout.panes.map((pane, i) => {
    if (pane.path !== closedPath) return pane;
    const next = candidates.find((c) => !shown.has(c)) ?? null;
    if (next === null) emptied = i;
    else shown.add(next);
    return withPath(pane, next);
  });
  if (panes.length === 2 && emptied !== -1) {
    return { panes: panes.filter((_, i) => i !== emptied), focus: 0 };
  }
  return { ...layout, panes };
}

export const shownPaths = (layout: PaneLayout): string[] =>
  layout.panes.flatMap((p) => (p.path === null ? [] : [p.path]));
