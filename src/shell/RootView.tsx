import { Suspense, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { Group, Panel, Separator, useDefaultLayout } from "react-resizable-panels";
import type { LayoutStorage } from "react-resizable-panels";

import { Header, TopBar } from "../chrome/Header";
import { Sidebar } from "../chrome/Sidebar";
import { StatusBar } from "../chrome/StatusBar";
import type { TelemetryStatus } from "../chrome/telemetryStatus";
import {
  createWindow,
  currentWindow,
  errorText,
  inApp,
  invoke,
  listen,
  onDragDropEvent,
  openDialog,
} from "../platform";
import { isBoolean, readStored, removeStored, useStored, writeStored } from "../settings";
import { viewerFor } from "../viewers/registry";
import { StatisticsContext } from "../viewers/services/contexts";
import type { StatisticsReporter } from "../viewers/services/contexts";
import { clearViewState } from "../viewers/services/viewState";
import type { DocumentRecord } from "../viewers/types";
import { ErrorBanner } from "./ErrorBanner";
import { kindLabel, parseRecent, pushRecent } from "./documents";
import { openEach } from "./openPaths";
import { Pane } from "./Pane";
import { closePane, setPaneZoom, shownPaths, splitToggle } from "./paneLayout";
import { closeAll, select as selectRule, startCore, withRecord, withRestored } from "./rootState";
import type { RootCore } from "./rootState";
import { buildCommandEntries } from "./commandMenu/commandEntries";
import { ReportHost } from "./report/ReportHost";
import { useAnnouncements } from "./announcements/useAnnouncements";
import { UpdateBanner } from "./update/UpdateBanner";
import { useWhatsNew } from "./whatsNew/useWhatsNew";
import {
  AnnouncementBar,
  AnnouncementCard,
  CommandMenu,
  DefaultAppsSheet,
  UsageBanner,
  WhatsNewSheet,
} from "./laterParts";
import { setTelemetry as sendTelemetryChoice, startTelemetry, trackEvent } from "./seams/usage";
import { missingFilesText, parseSession, restoreSession } from "./session";
import { takeOpenedFiles } from "./launchFiles";
import { useShortcuts } from "./useShortcuts";
import { useUnshownWatcher } from "./useUnshownWatcher";
import { zoomOrDefault, zoomStep } from "./zoom";
import { ZoomButtons } from "./ZoomButtons";

const anything = (_: unknown): _ is unknown => true;

// Each panel's content scrolls inside itself, never the panel.
const clip = { overflow: "hidden" } as const;

// Paths whose opening was counted in this run; closing uncounts them.
const counted = new Set<string>();

// Panel sizes are a convenience: a storage that refuses access must not keep
// the window from drawing.
const panelStorage: LayoutStorage = {
  getItem: (key) => {
    try {
      return localStorage.getItem(key);
    } catch {
      return null;
    }
  },
  setItem: (key, value) => {
    try {
      localStorage.setItem(key, value);
    } catch {
      // as for the settings
    }
  },
};

const logged = (what: string) => (e: unknown) => console.error(`${what}:`, e);

// Pop-out labels stay unique when two are made in the same millisecond.
let lastPopStamp = 0;
function popLabel(): string {
  lastPopStamp = Math.max(Date.now(), lastPopStamp + 1);
  return `pop-${lastPopStamp}`;
}

type SheetState = "closed" | "welcome" | "list";

/** The main window: sidebar, header, banners, panes and status bar. */
export function RootView() {
  const [core, setCoreState] = useState<RootCore>(() =>
    startCore(zoomOrDefault(readStored("zoom", null, anything))),
  );
  // The latest value, for operations that read and write it outside drawing.
  const coreRef = useRef(core);
  const update = useCallback((change: (c: RootCore) => RootCore) => {
    const next = change(coreRef.current);
    if (next === coreRef.current) return;
    coreRef.current = next;
    setCoreState(next);
  }, []);

  const [recent, setRecent] = useState(() => parseRecent(readStored("recent", null, anything)));
  const [sidebarShown, setSidebarShown] = useStored("sidebar", true, isBoolean);
  const [banner, setBanner] = useState<string | null>(null);
  const [dragPaths, setDragPaths] = useState<string[] | null>(null);
  const [statistics, setStatistics] = useState<Record<string, string[]>>({});
  const [headerSlot, setHeaderSlot] = useState<HTMLElement | null>(null);
  const [sheet, setSheet] = useState<SheetState>("closed");
  const whatsNew = useWhatsNew();
  const notices = useAnnouncements();
  const notice = notices.item && {
    item: notices.item,
    now: notices.now,
    onDismiss: () => notices.dismiss(notices.item!.id),
    onLater: () => notices.later(notices.item!.id),
    onAction: () => notices.followed(notices.item!.id),
  };
  const [commandsOpen, setCommandsOpen] = useState(false);
  const [telemetry, setTelemetry] = useState<TelemetryStatus | null>(null);
  const [restored, setRestored] = useState(false);

  const { documents, layout, pins, groups } = core;
  const split = layout.panes.length === 2;
  const focusedPane = layout.panes[layout.focus]!;
  const focusedDoc = documents.find((d) => d.path === focusedPane.path) ?? null;
  const focusedViewer = viewerFor(focusedDoc);

  const openPaths = useCallback(
    async (paths: readonly string[], beside = false) => {
      const opened = await openEach(paths, {
        isOpen: (path) => coreRef.current.documents.some((d) => d.path === path),
        stat: (path) => invoke<DocumentRecord>("stat_document", { path }),
        added: (record) => {
          update((c) => withRecord(c, record));
          if (!counted.has(record.path)) {
            counted.add(record.path);
            void trackEvent({
              event: "document_opened",
              viewer: viewerFor(record)?.id ?? null,
              ext: record.ext,
              size: record.size,
            });
          }
        },
        banner: setBanner,
      });
      const first = opened[0];
      if (first === undefined) return;
      update((c) => selectRule(c, first, beside));
      setRecent((r) => pushRecent(r, opened));
    },
    [update],
  );

  const closePaths = useCallback(
    (paths: readonly string[]) => {
      update((c) => closeAll(c, paths));
      for (const path of paths) {
        clearViewState(path);
        counted.delete(path);
      }
      setStatistics((s) => {
        const next = { ...s };
        for (const path of paths) delete next[path];
        return next;
      });
    },
    [update],
  );

  const openAction = useCallback(() => {
    openDialog({ multiple: true, directory: false })
      .then((list) => list && openPaths(list))
      .catch(logged("open dialog"));
  }, [openPaths]);

  const popOut = useCallback(
    (path: string) => {
      const doc = coreRef.current.documents.find((d) => d.path === path);
      if (!inApp || !doc) return;
      const label = popLabel();
      writeStored(`pop.${label}`, path);
      createWindow({
        label,
        url: "index.html",
        title: doc.name,
        width: 640,
        height: 520,
        minWidth: 360,
        minHeight: 260,
      }).then(
        // The document leaves this window only once the new one exists.
        () => closePaths([path]),
        (e: unknown) => setBanner(`Could not pop out ${doc.name}: ${errorText(e)}`),
      );
    },
    [closePaths],
  );

  const setZoom = useCallback(
    (index: number, zoom: number) => update((c) => ({ ...c, layout: setPaneZoom(c.layout, index, zoom) })),
    [update],
  );
  const zoomFocused = useCallback(
    (change: (zoom: number) => number) =>
      update((c) => {
        const pane = c.layout.panes[c.layout.focus]!;
        return { ...c, layout: setPaneZoom(c.layout, c.layout.focus, change(pane.zoom)) };
      }),
    [update],
  );
  const toggleSplit = useCallback(() => {
    const c = coreRef.current;
    if (c.documents.length === 0 && c.layout.panes.length < 2) return;
    update((x) => ({ ...x, layout: splitToggle(x.layout, x.documents) }));
  }, [update]);

  // Start: statistics, session, listeners, hand-over of launch files.
  useEffect(() => {
    const stops: (() => void)[] = [];
    if (inApp) void startTelemetry().then(setTelemetry);

    const saved = parseSession(readStored("session", null, anything));
    const savedPaths = [...new Set(saved.paths)];
    void Promise.all(
      savedPaths.map((path) =>
        invoke<DocumentRecord>("stat_document", { path }).then(
          (record) => [path, record] as const,
          () => [path, null] as const,
        ),
      ),
    ).then((answers) => {
      const out = restoreSession(saved, new Map(answers), coreRef.current.documents);
      for (const path of out.restored) counted.add(path);
      update((c) => withRestored(c, out));
      if (out.missing > 0) setBanner(missingFilesText(out.missing));
      setRestored(true);
    });

    if (inApp) {
      stops.push(
        listen<unknown>("open-paths", (paths) => {
          const list = Array.isArray(paths) ? paths.filter((p): p is string => typeof p === "string") : [];
          void openPaths(list).then(() => currentWindow.setFocus().catch(logged("focus")));
        }),
      );
    }
    removeStored("pop.");
    if (inApp) {
      const take = () =>
        takeOpenedFiles()
          .then((list) => {
            if (Array.isArray(list) && list.length > 0) return openPaths(list);
          })
          .catch(logged("take_opened_files"));
      void take();
      stops.push(listen("files-opened", () => void take()));
      invoke("dev_start").catch(() => {});
      stops.push(
        onDragDropEvent((e) => {
          if (e.type === "enter") setDragPaths(e.paths);
          else if (e.type === "leave") setDragPaths(null);
          else if (e.type === "drop") {
            setDragPaths(null);
            void openPaths(e.paths);
          }
        }),
      );
    }
    if (inApp && readStored("defaultsOffered", false, isBoolean) !== true) {
      const timer = setTimeout(() => {
        if (coreRef.current.documents.length > 0) return;
        writeStored("defaultsOffered", true);
        setSheet("welcome");
      }, 1500);
      stops.push(() => clearTimeout(timer));
    }
    return () => stops.forEach((stop) => stop());
  }, [openPaths, update]);

  useEffect(() => writeStored("recent", recent), [recent]);
  useEffect(() => writeStored("zoom", focusedPane.zoom), [focusedPane.zoom]);
  useEffect(() => {
    if (!restored) return;
    writeStored("session", { paths: documents.map((d) => d.path), pins, groups });
  }, [restored, documents, pins, groups]);

  const title = focusedDoc?.name ?? "Quillfern";
  useEffect(() => {
    if (inApp) currentWindow.setTitle(title).catch(logged("title"));
  }, [title]);

  const shown = shownPaths(layout);
  const changed = useUnshownWatcher(coreRef, shown);

  useShortcuts({
    open: openAction,
    zoom: (how) => zoomFocused((z) => (how === "actual" ? 1 : zoomStep(z, how))),
    split: () => {
      const c = coreRef.current;
      if (c.documents.length === 0) return false;
      toggleSplit();
      return true;
    },
    commands: () => setCommandsOpen((o) => !o),
  });

  // Built only while the menu is open.
  const commandEntries = useMemo(
    () =>
      commandsOpen
        ? buildCommandEntries(
            { documents, recent, split, focused: focusedDoc, focusedViewer, sidebarShown, viewerOf: viewerFor },
            {
              select: (path, beside) => update((c) => selectRule(c, path, beside)),
              openPaths: (paths, beside) => void openPaths(paths, beside),
              open: openAction,
              toggleSplit,
              popOut,
              zoom: (how) => zoomFocused((z) => (how === "actual" ? 1 : zoomStep(z, how))),
              toggleSidebar: () => setSidebarShown((s) => !s),
              closePaths: (paths) => closePaths(paths),
              defaultApps: () => setSheet("list"),
              clearRecent: () => setRecent([]),
            },
          )
        : [],
    [commandsOpen, documents, recent, split, focusedDoc, focusedViewer, sidebarShown, update, openPaths,
      openAction, toggleSplit, popOut, zoomFocused, setSidebarShown, closePaths],
  );

  const report = useCallback<StatisticsReporter>((path, entries) => {
    setStatistics((s) => {
      if ((s[path] ?? []).join("\n") === entries.join("\n") && path in s) return s;
      return { ...s, [path]: entries };
    });
  }, []);

  const windowPanels = useDefaultLayout({
    id: "window",
    panelIds: sidebarShown ? ["sidebar", "main"] : ["main"],
    storage: panelStorage,
  });
  const panePanels = useDefaultLayout({
    id: "panes",
    panelIds: split ? ["pane-0", "pane-1"] : ["pane-0"],
    storage: panelStorage,
  });

  const topBar = (
    <TopBar
      sidebarShown={sidebarShown}
      toggleSidebar={() => setSidebarShown((s) => !s)}
      openCommands={() => setCommandsOpen(true)}
    />
  );

  const reportContext = useMemo(
    () =>
      focusedDoc
        ? { label: focusedViewer?.label ?? "Can't show this yet", ext: focusedDoc.ext }
        : null,
    [focusedDoc, focusedViewer],
  );

  const pane = (index: number) => {
    const entry = layout.panes[index]!;
    const doc = documents.find((d) => d.path === entry.path) ?? null;
    const active = index === layout.focus;
    return (
      <Pane
        key={entry.id}
        doc={doc}
        zoom={entry.zoom}
        setZoom={(z) => setZoom(index, z)}
        active={active}
        split={split}
        headerSlot={headerSlot}
        dragPaths={active ? dragPaths : null}
        activate={() => update((c) => (c.layout.focus === index ? c : { ...c, layout: { ...c.layout, focus: index } }))}
        closePane={() => update((c) => ({ ...c, layout: closePane(c.layout, index) }))}
        open={openAction}
        defaultApps={() => setSheet("list")}
        popOut={() => entry.path && popOut(entry.path)}
        onOpenPath={(path) => void openPaths([path])}
        changed={(record) => update((c) => withRecord(c, record))}
        error={setBanner}
      />
    );
  };

  return (
    <StatisticsContext.Provider value={report}>
      <Group
        id="window"
        orientation="horizontal"
        className={sidebarShown ? "window" : "window no-sidebar"}
        defaultLayout={windowPanels.defaultLayout}
        onLayoutChanged={windowPanels.onLayoutChanged}
      >
        {sidebarShown && (
          <>
            <Panel
              id="sidebar"
              defaultSize={236}
              minSize={180}
              maxSize={420}
              groupResizeBehavior="preserve-pixel-size"
              style={clip}
            >
              <Sidebar
                top={topBar}
                documents={documents}
                focusedPath={focusedPane.path}
                panePaths={layout.panes.map((p) => p.path)}
                changed={changed}
                pins={pins}
                groups={groups}
                setPins={(next) => update((c) => ({ ...c, pins: next }))}
                setGroups={(next) => update((c) => ({ ...c, groups: next }))}
                select={(path, beside) => update((c) => selectRule(c, path, beside))}
                closePaths={closePaths}
                popOut={popOut}
                openDefaultApps={() => setSheet("list")}
                openWhatsNew={whatsNew.show}
                announcement={
                  notice?.item.style === "card" ? (
                    <Suspense fallback={null}>
                      <AnnouncementCard {...notice} />
                    </Suspense>
                  ) : undefined
                }
                telemetry={telemetry}
                setTelemetry={(on) =>
                  sendTelemetryChoice(on).then(setTelemetry, logged("set_telemetry"))
                }
              />
            </Panel>
            <Separator className="sidebar-bar" />
          </>
        )}
        <Panel id="main" minSize={320} style={clip}>
          <section className="content">
            <Header
              start={sidebarShown ? null : topBar}
              doc={focusedDoc}
              split={split}
              zoom={
                focusedViewer && !split ? (
                  <ZoomButtons zoom={focusedPane.zoom} setZoom={(z) => setZoom(layout.focus, z)} />
                ) : null
              }
              toolbarSlot={setHeaderSlot}
              hasDocuments={documents.length > 0}
              popOut={() => focusedDoc && popOut(focusedDoc.path)}
              toggleSplit={toggleSplit}
              open={openAction}
            />
            <Suspense fallback={null}>
              {notice && (notice.item.style !== "card" || !sidebarShown) && (
                <AnnouncementBar {...notice} />
              )}
            </Suspense>
            <UpdateBanner />
            <Suspense fallback={null}>
              {telemetry?.available && !telemetry.notice_seen && (
                <UsageBanner status={telemetry} setStatus={setTelemetry} />
              )}
            </Suspense>
            {banner !== null && <ErrorBanner text={banner} dismiss={() => setBanner(null)} />}
            <Group
              id="panes"
              orientation="horizontal"
              className={split ? "panes split" : "panes"}
              defaultLayout={panePanels.defaultLayout}
              onLayoutChanged={panePanels.onLayoutChanged}
            >
              <Panel id="pane-0" minSize={240} style={clip}>
                {pane(0)}
              </Panel>
              {split && (
                <>
                  <Separator className="split-bar" />
                  <Panel id="pane-1" minSize={240} style={clip}>
                    {pane(1)}
                  </Panel>
                </>
              )}
            </Group>
            {focusedDoc && (
              <StatusBar
                doc={focusedDoc}
                kindLabel={kindLabel(focusedDoc, focusedViewer)}
                statistics={statistics[focusedDoc.path]}
              />
            )}
          </section>
        </Panel>
      </Group>
      <ReportHost context={reportContext} />
      <Suspense fallback={null}>
        {whatsNew.open && (
          <WhatsNewSheet
            release={whatsNew.release}
            loading={whatsNew.loading}
            onClose={whatsNew.close}
          />
        )}
      </Suspense>
      <Suspense fallback={null}>
        {sheet !== "closed" && (
          <DefaultAppsSheet welcome={sheet === "welcome"} onClose={() => setSheet("closed")} />
        )}
      </Suspense>
      <Suspense fallback={null}>
        {commandsOpen && <CommandMenu entries={commandEntries} onClose={() => setCommandsOpen(false)} />}
      </Suspense>
    </StatisticsContext.Provider>
  );
}
