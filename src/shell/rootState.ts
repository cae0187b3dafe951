// The root view's documents, panes, pins and groups as one value, changed
// only through the operations below (pure; the view applies them).

import { prune } from "../chrome/session/groups";
import type { GroupRecord } from "../chrome/session/sessionRecord";
import type { DocumentRecord } from "../viewers/types";
import {
  closeReplacement,
  openBesideRule,
  showRule,
  startLayout,
} from "./paneLayout";
import type { PaneLayout } from "./paneLayout";
import { addOrReplace } from "./documents";
import type { RestoredSession } from "./session";

export interface RootCore {
  documents: DocumentRecord[];
  layout: PaneLayout;
  pins: string[];
  groups: GroupRecord[];
}

export const startCore = (zoom: number): RootCore => ({
  documents: [],
  layout: startLayout(zoom),
  pins: [],
  groups: [],
});

export function withRecord(core: RootCore, record: DocumentRecord): RootCore {
  return { ...core, documents: addOrReplace(core.documents, record) };
}

export function select(core: RootCore, path: string, beside: boolean): RootCore {
  const layout = beside ? openBesideRule(core.layout, path) : showRule(core.layout, path);
  return layout === core.layout ? core : { ...core, layout };
}

/** Closes the open ones among the paths, one after another. */
export function closeAll(core: RootCore, paths: readonly string[]): RootCore {
  let { documents, layout } = core;
  const closed: string[] = [];
  for (const path of paths) {
    const index = documents.findIndex((d) => d.path === path);
    if (index === -1) continue;
    documents = documents.filter((_, i) => i !== index);
    layout = closeReplacement(layout, path, documents, index);
    closed.push(path);
  }
  if (closed.length === 0) return core;
  const gone = new Set(closed);
  return {
    documents,
    layout,
    pins: core.pins.filter((p) => !gone.has(p)),
    groups: prune(core.groups, closed),
  };
}

/** Takes in a restored session; its document shows only in an empty pane. */
export function withRestored(core: RootCore, restored: RestoredSession): RootCore {
  const { layout } = core;
  const focusedEmpty = layout.panes[layout.focus]?.path === null;
  return {
    documents: restored.documents,
    layout: restored.show && focusedEmpty ? showRule(layout, restored.show) : layout,
    pins: restored.pins,
    groups: restored.groups,
  };
}
