import { PictureInPicture2 } from "lucide-react";
import { Suspense, useEffect, useLayoutEffect, useRef, useState } from "react";
import type { ComponentType } from "react";

import { ErrorBoundary } from "../app/ErrorBoundary";
import { Icon, IconButton } from "../components";
import { viewerFor } from "../viewers/registry";
import {
  ActivePaneContext,
  ToolbarSlotContext,
  ViewerContext,
} from "../viewers/services/contexts";
import { FailureView, LoadingView } from "../viewers/services/ViewerMessages";
import type { DocumentRecord, ViewerProps } from "../viewers/types";
import { UnknownKindPage } from "../viewers/unknown/UnknownKindPage";
import { StartScreen } from "./startScreen/StartScreen";
import { useDocumentWatch } from "./useDocumentWatch";
import { ZoomButtons } from "./ZoomButtons";

export interface PaneProps {
  doc: DocumentRecord | null;
  zoom: number;
  setZoom: (zoom: number) => void;
  active: boolean;
  split: boolean;
  /** The window header's toolbar slot, used while not split. */
  headerSlot: HTMLElement | null;
  dragPaths: readonly string[] | null;
  activate: () => void;
  closePane: () => void;
  open: () => void;
  defaultApps: () => void;
  popOut: () => void;
  onOpenPath: (path: string) => void;
  /** A fresh record of the shown document, after a change on disk. */
  changed: (record: DocumentRecord) => void;
  /** A text for the owner's banner. */
  error: (text: string) => void;
}

// Vertical scroll offset of the page area per path, for every pane of the
// window, while the program runs.
const scrollMemory = new Map<string, number>();

const BOUNDARY_TEXT = "Something went wrong while showing this document. ";

/** One document in its viewer, with its own bar while the window is split. */
export function Pane(p: PaneProps) {
  const { doc, split, active } = p;
  const viewer = viewerFor(doc);
  const full = viewer?.layout === "full";
  const [ownSlot, setOwnSlot] = useState<HTMLElement | null>(null);
  const paneRef = useRef<HTMLDivElement>(null);
  const pageRef = useRef<HTMLDivElement>(null);
  const latest = useRef(p);
  latest.current = p;

  useDocumentWatch(doc, p.changed, p.error);

  const path = doc?.path ?? null;
  // The remembered offset of a document whose content is still loading: it
  // is applied again as the page grows, until reached or the user scrolls.
  const pending = useRef<number | null>(null);
  useLayoutEffect(() => {
    const page = pageRef.current;
    if (!page) return;
    const target = (path && scrollMemory.get(path)) || 0;
    page.scrollTop = target;
    pending.current = page.scrollTop < target ? target : null;
    if (pending.current === null || typeof ResizeObserver === "undefined") return;
    const grown = new ResizeObserver(() => {
      if (pending.current === null) return;
      page.scrollTop = pending.current;
      if (page.scrollTop >= pending.current) pending.current = null;
    });
    for (const child of page.children) grown.observe(child);
    const userScroll = () => (pending.current = null);
    page.addEventListener("wheel", userScroll, { passive: true });
    page.addEventListener("keydown", userScroll);
    return () => {
      grown.disconnect();
      page.removeEventListener("wheel", userScroll);
      page.removeEventListener("keydown", userScroll);
    };
  }, [path]);

  // A click into a frame inside a viewer moves the focus out of this page:
  // the window loses it, and the element that has it lies inside the pane.
  useEffect(() => {
    const onBlur = () =>
      setTimeout(() => {
        const focused = document.activeElement;
        if (!latest.current.active && focused && paneRef.current?.contains(focused)) {
          latest.current.activate();
        }
      });
    window.addEventListener("blur", onBlur);
    return () => window.removeEventListener("blur", onBlur);
  }, []);

  const activateIfInactive = () => {
    if (!active) p.activate();
  };

  const dropActive = p.dragPaths !== null && (doc !== null || split);
  const pageClass = ["page", full ? "full" : "", dropActive ? "drop-active" : ""]
    .filter(Boolean)
    .join(" ");

  return (
    <div
      ref={paneRef}
      className={active ? "pane active" : "pane"}
      onPointerDownCapture={activateIfInactive}
      onFocusCapture={activateIfInactive}
    >
      {split && (
        <header className="headerbar pane-bar" aria-label="Pane">
          <span className="pane-title" title={doc?.path}>
            {doc?.name ?? "No document"}
          </span>
          <div className="viewer-toolbar" ref={setOwnSlot} />
          {doc && viewer && <ZoomButtons zoom={p.zoom} setZoom={p.setZoom} />}
          {doc && <IconButton label="Pop Out" icon={PictureInPicture2} onClick={p.popOut} />}
          <IconButton label="Close Pane" icon="close" align="end" className="pane-close" onClick={p.closePane} />
        </header>
      )}
      <div
        ref={pageRef}
        className={pageClass}
        onScroll={(e) => {
          if (path && !full && pending.current === null) {
            scrollMemory.set(path, e.currentTarget.scrollTop);
          }
        }}
      >
        {doc ? (
          <ToolbarSlotContext.Provider value={split ? ownSlot : p.headerSlot}>
            <ActivePaneContext.Provider value={active}>
              <ViewerContext.Provider value={{ doc, viewer: viewer?.id ?? null }}>
                {full ? (
                  <GuardedViewer {...p} doc={doc} />
                ) : (
                  <div
                    className={viewer?.width === "wide" ? "page-inner wide" : "page-inner"}
                    style={{ zoom: viewer ? p.zoom : 1 }}
                  >
                    <GuardedViewer {...p} doc={doc} />
                  </div>
                )}
              </ViewerContext.Provider>
            </ActivePaneContext.Provider>
          </ToolbarSlotContext.Provider>
        ) : split ? (
          <div className="status-page">
            <Icon name="document" size={96} className="status-icon" />
            <h2>Open a document</h2>
            <p>Pick a document from the sidebar, or open one from your computer.</p>
            <button type="button" className="suggested pill" onClick={p.open}>
              Open
            </button>
          </div>
        ) : (
          <StartScreen dragPaths={p.dragPaths} open={p.open} defaultApps={p.defaultApps} />
        )}
      </div>
    </div>
  );
}

function GuardedViewer({ doc, zoom, onOpenPath }: PaneProps & { doc: DocumentRecord }) {
  const viewer = viewerFor(doc);
  const View: ComponentType<ViewerProps> = viewer?.Component ?? UnknownKindPage;
  return (
    <ErrorBoundary
      resetKey={`${doc.path}:${doc.modified}`}
      fallback={(e) => <FailureView message={BOUNDARY_TEXT + e.message} />}
    >
      <Suspense fallback={<LoadingView />}>
        <View key={doc.path} doc={doc} zoom={zoom} onOpenPath={onOpenPath} />
      </Suspense>
    </ErrorBoundary>
  );
}
