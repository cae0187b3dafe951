import { Columns2, Command, PictureInPicture2 } from "lucide-react";
import type { ReactNode } from "react";

import { Icon, IconButton } from "../components";
import { DRAG_REGION } from "../platform";
import { modLabel } from "../settings/flags";
import type { DocumentRecord } from "../viewers/types";
import "./chrome.css";

const drag = { [DRAG_REGION]: "" };

export interface TopBarProps {
  sidebarShown: boolean;
  toggleSidebar: () => void;
  openCommands: () => void;
}

/** Sidebar toggle and Commands: atop the sidebar, or in the header without it. */
export function TopBar(p: TopBarProps) {
  return (
    <>
      <IconButton
        label={p.sidebarShown ? "Hide Sidebar" : "Show Sidebar"}
        align="start"
        className="sidebar-toggle"
        aria-pressed={p.sidebarShown}
        onClick={p.toggleSidebar}
      >
        <Icon name="sidebar" className="toggle-sidebar" />
        <Icon name="menu" className="toggle-menu" />
      </IconButton>
      <IconButton
        label={`Commands (${modLabel}K)`}
        icon={Command}
        align="start"
        onClick={p.openCommands}
      />
    </>
  );
}

export interface HeaderProps {
  /** The top bar content while the sidebar is hidden, else null. */
  start: ReactNode;
  doc: DocumentRecord | null;
  split: boolean;
  /** The zoom buttons of the one pane, when its document has a viewer. */
  zoom: ReactNode;
  /** Receives the element viewers render their controls into. */
  toolbarSlot: (element: HTMLDivElement | null) => void;
  /** Documents are open (split can be offered). */
  hasDocuments: boolean;
  popOut: () => void;
  toggleSplit: () => void;
  open: () => void;
}

export function Header(p: HeaderProps) {
  return (
    <header className="headerbar" {...drag}>
      <div className="headerbar-start" {...drag}>
        {p.start}
      </div>
      <div className="headerbar-title" {...drag}>
        <span className="title" title={p.doc?.path}>
          {p.doc?.name ?? "Quillfern"}
        </span>
      </div>
      <div className="headerbar-end" {...drag}>
        {!p.split && <div className="viewer-toolbar" ref={p.toolbarSlot} />}
        {!p.split && p.zoom && (
          <>
            {p.zoom}
            <span className="headerbar-divider" />
          </>
        )}
        {!p.split && p.doc && (
          <IconButton label="Pop Out" icon={PictureInPicture2} onClick={p.popOut} />
        )}
        <IconButton
          label={p.split ? `Join Panes (${modLabel}\\)` : `Split (${modLabel}\\)`}
          icon={Columns2}
          aria-pressed={p.split}
          disabled={!p.split && !p.hasDocuments}
          onClick={p.toggleSplit}
        />
        <IconButton
          label={`Open (${modLabel}O)`}
          icon="folder"
          align="end"
          onClick={p.open}
        />
      </div>
    </header>
  );
}
