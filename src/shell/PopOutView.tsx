import { ArrowLeftToLine, Pin, PinOff } from "lucide-react";
import { useCallback, useEffect, useState } from "react";

import { IconButton } from "../components";
import { DRAG_REGION, currentWindow, emitTo, errorText, inApp, invoke, windowLabel } from "../platform";
import { isString, readStored } from "../settings";
import type { DocumentRecord } from "../viewers/types";
import { ErrorBanner } from "./ErrorBanner";
import { Pane } from "./Pane";
import { useShortcuts } from "./useShortcuts";
import { zoomOrDefault, zoomStep } from "./zoom";
import { ZoomButtons } from "./ZoomButtons";
import "./shell.css";

const drag = { [DRAG_REGION]: "" };
const anything = (_: unknown): _ is unknown => true;
const logged = (what: string) => (e: unknown) => console.error(`${what}:`, e);
const nothing = () => {};

export const MAIN_CLOSED = "The main window is closed, so the document stays here.";

/** A window of its own for one document, handed over by the main window. */
export function PopOutView() {
  const [path] = useState(() => readStored<string | null>(`pop.${windowLabel()}`, null, isString));
  const [doc, setDoc] = useState<DocumentRecord | null>(null);
  const [banner, setBanner] = useState<string | null>(
    path === null ? "This window lost its document." : null,
  );
  const [zoom, setZoom] = useState(() => zoomOrDefault(readStored("zoom", null, anything)));
  const [onTop, setOnTop] = useState(false);
  const [slot, setSlot] = useState<HTMLDivElement | null>(null);

  useEffect(() => {
    if (path === null) return;
    invoke<DocumentRecord>("stat_document", { path }).then(setDoc, (e: unknown) =>
      setBanner(errorText(e)),
    );
  }, [path]);

  const name = doc?.name;
  useEffect(() => {
    if (inApp && name) currentWindow.setTitle(name).catch(logged("title"));
  }, [name]);

  useShortcuts({
    zoom: (how) => setZoom((z) => (how === "actual" ? 1 : zoomStep(z, how))),
  });

  const toMain = useCallback((paths: string[]) => emitTo("main", "open-paths", paths), []);

  const keepOnTop = () =>
    currentWindow.setAlwaysOnTop(!onTop).then(
      () => setOnTop(!onTop),
      (e: unknown) => setBanner(errorText(e)),
    );

  const moveBack = async () => {
    if (path === null) return;
    // Without the main window the document would go nowhere: it stays here.
    const mainOpen = await invoke("plugin:window|title", { label: "main" }).then(
      () => true,
      () => false,
    );
    if (!mainOpen) {
      setBanner(MAIN_CLOSED);
      return;
    }
    try {
      await toMain([path]);
      await currentWindow.close();
    } catch (e) {
      setBanner(errorText(e));
    }
  };

  return (
    <div className="pop">
      <header className="headerbar" {...drag}>
        <div className="headerbar-title" {...drag}>
          <span className="title">{doc?.name ?? "Quillfern"}</span>
        </div>
        <div className="headerbar-end" {...drag}>
          <div className="viewer-toolbar" ref={setSlot} />
          {doc && <ZoomButtons zoom={zoom} setZoom={setZoom} />}
          <IconButton
            label={onTop ? "Stop Keeping on Top" : "Keep on Top"}
            icon={onTop ? PinOff : Pin}
            aria-pressed={onTop}
            onClick={() => void keepOnTop()}
          />
          <IconButton label="Move to Main Window" icon={ArrowLeftToLine} align="end" onClick={() => void moveBack()} />
        </div>
      </header>
      {banner !== null && <ErrorBanner text={banner} />}
      {doc && (
        <div className="panes">
          <Pane
            doc={doc}
            zoom={zoom}
            setZoom={setZoom}
            active
            split={false}
            headerSlot={slot}
            dragPaths={null}
            activate={nothing}
            closePane={nothing}
            open={nothing}
            defaultApps={nothing}
            popOut={nothing}
            onOpenPath={(p) => void toMain([p]).catch(logged("open-paths"))}
            changed={setDoc}
            error={setBanner}
          />
        </div>
      )}
    </div>
  );
}
