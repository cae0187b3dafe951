// The command menu's entries, built from the root view's state while the
// menu is open.

import { Columns2, Eraser, History, PictureInPicture2, SearchCheck } from "lucide-react";

import { viewerIcon } from "../../chrome/viewerIcon";
import { modLabel } from "../../settings/flags";
import { baseName, tildePath } from "../../viewers/services/paths";
import type { DocumentRecord, ViewerRecord } from "../../viewers/types";
import type { CommandEntry } from "./matchEntries";

export interface CommandState {
  documents: readonly DocumentRecord[];
  recent: readonly string[];
  split: boolean;
  /** The focused pane's document, if any. */
  focused: DocumentRecord | null;
  focusedViewer: ViewerRecord | undefined;
  sidebarShown: boolean;
  viewerOf: (doc: DocumentRecord) => ViewerRecord | undefined;
}

export interface CommandActions {
  select: (path: string, beside: boolean) => void;
  openPaths: (paths: string[], beside: boolean) => void;
  open: () => void;
  toggleSplit: () => void;
  popOut: (path: string) => void;
  zoom: (how: 1 | -1 | "actual") => void;
  toggleSidebar: () => void;
  closePaths: (paths: string[]) => void;
  defaultApps: () => void;
  clearRecent: () => void;
}

export function buildCommandEntries(s: CommandState, a: CommandActions): CommandEntry[] {
  const open = new Set(s.documents.map((d) => d.path));
  const entries: CommandEntry[] = [];
  for (const doc of s.documents) {
    entries.push({
      id: `doc:${doc.path}`,
      title: doc.name,
      detail: tildePath(doc.path),
      section: "Open documents",
      icon: viewerIcon(s.viewerOf(doc)?.icon),
      run: (beside) => a.select(doc.path, beside),
    });
  }
  for (const path of s.recent) {
    if (open.has(path)) continue;
    entries.push({
      id: `recent:${path}`,
      title: baseName(path),
      detail: tildePath(path),
      section: "Recent files",
      icon: History,
      run: (beside) => a.openPaths([path], beside),
    });
  }
  const action = (e: Omit<CommandEntry, "section" | "run"> & { run: () => void }) =>
    entries.push({ ...e, section: "Actions", run: () => e.run() });

  action({ id: "open", title: "Open", icon: "folder", shortcut: `${modLabel}O`, run: a.open });
  if (s.documents.length > 0 || s.split) {
    action({
      id: "split",
      title: s.split ? "Join Panes" : "Split",
      icon: Columns2,
      shortcut: `${modLabel}\\`,
      run: a.toggleSplit,
    });
  }
  const focused = s.focused;
  if (focused) {
    action({ id: "pop", title: `Pop Out ${focused.name}`, icon: PictureInPicture2, run: () => a.popOut(focused.path) });
  }
  if (focused && s.focusedViewer) {
    action({ id: "bigger", title: "Bigger", icon: "zoom-in", shortcut: `${modLabel}+`, run: () => a.zoom(1) });
    action({ id: "smaller", title: "Smaller", icon: "zoom-out", shortcut: `${modLabel}-`, run: () => a.zoom(-1) });
    action({ id: "actual", title: "Actual Size", icon: SearchCheck, shortcut: `${modLabel}0`, run: () => a.zoom("actual") });
  }
  action({
    id: "sidebar",
    title: s.sidebarShown ? "Hide Sidebar" : "Show Sidebar",
    icon: "sidebar",
    run: a.toggleSidebar,
  });
  if (focused) {
    action({ id: "close", title: `Close ${focused.name}`, icon: "close", run: () => a.closePaths([focused.path]) });
  }
  action({ id: "defaults", title: "Configure Default Apps", icon: "default-app", run: a.defaultApps });
  if (s.recent.length > 0) {
    action({ id: "clear-recent", title: "Clear Recent Files", icon: Eraser, run: a.clearRecent });
  }
  return entries;
}
