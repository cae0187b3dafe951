import { ArrowRight, FileText } from "lucide-react";
import { useCallback, useEffect, useId, useState } from "react";
import { createPortal } from "react-dom";

import { Icon, IconButton } from "../../components";
import { errorText, invoke } from "../../platform";
import { Busy } from "../../viewers/services/ViewerMessages";
import { DEFAULTS_CHANGED } from "../startScreen/useDefaultsState";
import { fileManagerName, typeCount } from "../startScreen/startTexts";
import type { FileTypes } from "./fileTypes";
import { asFileTypes, oursCount } from "./fileTypes";
import { TypeGroupRow } from "./TypeGroupRow";
import "./defaultApps.css";

export interface DefaultAppsSheetProps {
  /** The one-time welcome offer, without the list of types. */
  welcome: boolean;
  onClose: () => void;
}

interface StatusMessage {
  text: string;
  ok: boolean;
}

/** Which file types the program opens, and the way to Windows Settings. */
export function DefaultAppsSheet({ welcome, onClose }: DefaultAppsSheetProps) {
  const [answer, setAnswer] = useState<FileTypes | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [status, setStatus] = useState<StatusMessage | null>(null);
  const typesShown = !welcome;
  const headingId = useId();
  const fm = fileManagerName(navigator.userAgent);

  useEffect(() => {
    let live = true;
    const load = () =>
      invoke("file_types").then(
        (types) => {
          if (!live) return;
          setAnswer(asFileTypes(types));
          setLoadError(null);
        },
        (e: unknown) => live && setLoadError(errorText(e)),
      );
    void load();
    window.addEventListener("focus", load);
    return () => {
      live = false;
      window.removeEventListener("focus", load);
    };
  }, []);

  const close = useCallback(() => {
    if (busy) return;
    window.dispatchEvent(new Event(DEFAULTS_CHANGED));
    onClose();
  }, [busy, onClose]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape" && !e.metaKey && !e.ctrlKey && !e.altKey) close();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [close]);

  const openSettings = () => {
    setBusy(true);
    invoke("open_default_settings")
      .then(
        () => setStatus({ text: "Choose Quillfern for each kind of file in Settings, then come back here.", ok: true }),
        (e: unknown) => setStatus({ text: errorText(e), ok: false }),
      )
      .finally(() => setBusy(false));
  };

  const ours = answer ? oursCount(answer) : 0;
  // Shown only with an answer and no load failure, so a failure hides them.
  const ready = answer !== null && loadError === null;

  return createPortal(
    <>
      <div className="side-sheet-backdrop" onMouseDown={close} />
      <div className="side-sheet defaults" role="dialog" aria-labelledby={headingId}>
        <div className="side-sheet-head">
          <h2 id={headingId}>{welcome ? "Open files with a double-click" : "Configure default apps"}</h2>
          <IconButton label="Close" icon="close" align="end" disabled={busy} onClick={close} />
        </div>
        <div className="defaults-body">
          <div className="defaults-top">
            {loadError !== null && <p className="defaults-note defaults-warn">{loadError}</p>}
            {answer === null && loadError === null && (
              <p className="defaults-intro">
                <Busy text="Looking up your default apps" />
              </p>
            )}
            {ready && welcome && (
              <>
                <div className="defaults-how" aria-hidden="true">
                  <span className="defaults-chip file">
                    <Icon name={FileText} />
                    notes.md
                  </span>
                  <Icon name={ArrowRight} />
                  <span className="defaults-chip app">Quillfern</span>
                </div>
                <p className="defaults-intro">
                  Your computer keeps one app for each kind of file. When you double-click a file in {fm}, that app
                  opens it.
                </p>
                <p className="defaults-intro">
                  Windows lets you pick it only in Settings. Open Settings, then choose Quillfern for .md, .txt, .png
                  and the other files you like.
                </p>
              </>
            )}
            {ready && !welcome && (
              <p className="defaults-intro">
                Windows lets you pick default apps only in Settings. Quillfern is listed there with every file it
                reads.
              </p>
            )}
            {ready && status && (
              <p role="status" className={status.ok ? "defaults-note defaults-ok" : "defaults-note defaults-warn"}>
                {status.text}
              </p>
            )}
            {ready && typesShown && <div className="section-label">File types</div>}
          </div>
          {ready && typesShown && (
            <ul className="defaults-list">
              {answer.groups.map((g) => (
                <TypeGroupRow key={g.name} group={g} />
              ))}
            </ul>
          )}
        </div>
        {ready && (
          <div className="side-sheet-foot">
            {ours > 0 && <span className="defaults-count">{typeCount(ours)} open in Quillfern</span>}
            <button type="button" className="suggested" disabled={busy} onClick={openSettings}>
              Open Settings
            </button>
          </div>
        )}
      </div>
    </>,
    document.body,
  );
}
