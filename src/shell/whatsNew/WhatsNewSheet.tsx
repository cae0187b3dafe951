import { useEffect, useMemo } from "react";
import type { MouseEvent } from "react";

import { IconButton } from "../../components";
import { openUrl, siteBase } from "../../platform";
import { Busy } from "../../viewers/services/ViewerMessages";
import { type ReleaseNote, cleanNoteHtml, noteDate, releasePageUrl } from "./releaseNotes";
import "./whatsNew.css";

export interface WhatsNewSheetProps {
  release: ReleaseNote | null;
  loading: boolean;
  onClose: () => void;
}

function openLink(href: string | null) {
  if (!href) return;
  openUrl(href).catch((e: unknown) => console.error("open link:", e));
}

/** The release notes in a centred sheet. */
export function WhatsNewSheet({ release, loading, onClose }: WhatsNewSheetProps) {
  const site = siteBase();
  const html = useMemo(() => (release ? cleanNoteHtml(release.html, site) : ""), [release, site]);
  const date = release ? noteDate(release.date) : null;

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [onClose]);

  const takeClick = (e: MouseEvent) => {
    const link = (e.target as Element).closest?.("a");
    if (!link) return;
    e.preventDefault();
    openLink(link.getAttribute("href"));
  };

  return (
    <div className="side-sheet-backdrop whats-new-backdrop" onMouseDown={onClose}>
      <section
        className="whats-new"
        role="dialog"
        aria-modal="true"
        aria-label="What's new"
        onMouseDown={(e) => e.stopPropagation()}
      >
        <IconButton className="whats-new-close" label="Close" icon="close" onClick={onClose} />
        <header className="whats-new-head">
          <p className="whats-new-meta">{date ? `What's new · ${date}` : "What's new"}</p>
          <h2>
            {release ? release.title : loading ? <Busy text="Getting the notes" /> : "What's new"}
          </h2>
        </header>
        <div className="whats-new-body" onClick={takeClick}>
          {release ? (
            <div dangerouslySetInnerHTML={{ __html: html }} />
          ) : loading ? null : (
            <p>
              The notes couldn't be loaded. They're also on{" "}
              <a href={`${site}/docs/releases/`}>the website</a>.
            </p>
          )}
        </div>
        <footer className="whats-new-foot" onClick={takeClick}>
          {release ? (
            <a href={releasePageUrl(site, release.version)}>Read the full notes</a>
          ) : (
            <span />
          )}
          <button type="button" className="suggested" onClick={onClose}>
            Got it
          </button>
        </footer>
      </section>
    </div>
  );
}
