import { ArrowUp, File, Folder } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState } from "react";

import { Icon, IconButton } from "../../components";
import { errorText, invoke } from "../../platform";
import { FailureView, LoadingView } from "../services/ViewerMessages";
import { ViewerToolbar } from "../services/ViewerToolbar";
import { useStatistics } from "../services/contexts";
import { countLabel } from "../services/countLabel";
import { formatSize } from "../services/paths";
import { useViewState } from "../services/viewState";
import type { ViewerProps } from "../types";
import type { OpenedArchive } from "./archiveClient";
import { unpackFolder } from "./parse/folderPage";
import type { FolderRows } from "./parse/folderPage";
import { parentFolder } from "./parse/folderTree";
import type { TreeChild } from "./parse/folderTree";
import { useArchive } from "./useArchive";
import "./ArchiveView.css";

export function ArchiveView({ doc, onOpenPath }: ViewerProps) {
  const state = useArchive(doc);
  if (state.state === "loading") return <LoadingView />;
  if (state.state === "error") return <FailureView message={state.message} />;
  return <ArchiveBrowser doc={doc} archive={state.archive} onOpenPath={onOpenPath} />;
}

const ROW = 32;
const SPARE = 20;

const timeFormat = new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" });

/** Saves the entry to the scratch folder and answers the saved path. */
export async function saveEntry(bytes: Uint8Array, name: string): Promise<string> {
  return invoke<string>("save_part", bytes, { headers: { "x-name": encodeURIComponent(name) } });
}

interface BrowserProps extends Pick<ViewerProps, "doc" | "onOpenPath"> {
  archive: OpenedArchive;
}

/** The rows of the stored folder, or of the top when the archive has no such folder. */
function useFolder(archive: OpenedArchive, stored: string): { key: string; rows: FolderRows } | null {
  const [shown, setShown] = useState<{ key: string; rows: FolderRows } | null>(null);
  useEffect(() => {
    let current = true;
    (async () => {
      let key = stored;
      let page = await archive.folder(key);
      if (!page) {
        key = "";
        page = await archive.folder(key);
      }
      if (current && page) setShown({ key, rows: unpackFolder(page) });
    })().catch((error: unknown) => console.warn("archive folder:", error));
    return () => {
      current = false;
    };
  }, [archive, stored]);
  return shown;
}

function ArchiveBrowser({ doc, archive, onOpenPath }: BrowserProps) {
  const { files, bytes, hasTimes } = archive;
  const [stored, setFolder] = useViewState(doc, "folder", "");
  const shown = useFolder(archive, stored);
  const folder = shown?.key ?? "";
  const [busy, setBusy] = useState<string | null>(null);
  const [problem, setProblem] = useState<string | null>(null);

  useStatistics(doc, [countLabel(files, "file"), `${formatSize(bytes)} unpacked`]);

  const open = async (child: TreeChild) => {
    if (child.dir) {
      setFolder(child.path);
      return;
    }
    setBusy(child.path);
    setProblem(null);
    try {
      const data = await archive.read(child.path);
      onOpenPath(await saveEntry(data, child.name));
    } catch (error) {
      setProblem(`Could not open ${child.name}. ${errorText(error)}`);
    } finally {
      setBusy(null);
    }
  };

  const parts = folder === "" ? [] : folder.split("/");
  const rows = shown?.rows ?? null;

  return (
    <div className="archive">
      <ViewerToolbar>
        <IconButton
          label="Up one folder"
          icon={ArrowUp}
          disabled={folder === ""}
          onClick={() => setFolder(parentFolder(folder))}
        />
      </ViewerToolbar>
      <nav className="archive-path" aria-label="Folder">
        <button
          type="button"
          className={folder === "" ? "flat archive-crumb current" : "flat archive-crumb"}
          aria-current={folder === "" ? "location" : undefined}
          onClick={() => setFolder("")}
        >
          {doc.name}
        </button>
        {parts.map((part, i) => {
          const key = parts.slice(0, i + 1).join("/");
          const current = i === parts.length - 1;
          return (
            <span key={key} className="archive-step">
              <span className="archive-separator" aria-hidden="true">
                ›
              </span>
              <button
                type="button"
                className={current ? "flat archive-crumb current" : "flat archive-crumb"}
                aria-current={current ? "location" : undefined}
                onClick={() => setFolder(key)}
              >
                {part}
              </button>
            </span>
          );
        })}
      </nav>
      {problem && (
        <p className="archive-problem" role="alert">
          {problem}
        </p>
      )}
      {rows === null ? (
        <div className="archive-list" />
      ) : rows.count === 0 ? (
        <p className="archive-empty">{archive.empty ? "This archive is empty." : "This folder is empty."}</p>
      ) : (
        <EntryTable key={folder} rows={rows} hasTimes={hasTimes} busy={busy} onChoose={open} />
      )}
      <p className="archive-footer">{archive.kind}. Click a file to open it.</p>
    </div>
  );
}

interface TableProps {
  rows: FolderRows;
  hasTimes: boolean;
  busy: string | null;
  onChoose: (child: TreeChild) => void;
}

/** The folder's entries; only the rows near the visible part are drawn. */
function EntryTable({ rows, hasTimes, busy, onChoose }: TableProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const [span, setSpan] = useState({ top: 0, height: 800 });

  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const measure = () => setSpan({ top: element.scrollTop, height: element.clientHeight || 800 });
    measure();
    element.addEventListener("scroll", measure, { passive: true });
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(element);
    return () => {
      element.removeEventListener("scroll", measure);
      observer?.disconnect();
    };
  }, []);

  const first = Math.max(0, Math.floor(span.top / ROW) - SPARE);
  const last = Math.min(rows.count, Math.ceil((span.top + span.height) / ROW) + SPARE);
  const drawn: TreeChild[] = [];
  for (let i = first; i < last; i++) drawn.push(rows.row(i));
  const columns = hasTimes ? 3 : 2;

  return (
    <div className="archive-list" ref={scroller}>
      <table className="archive-table">
        <thead>
          <tr>
            <th scope="col">Name</th>
            <th scope="col" className="archive-size">
              Size
            </th>
            {hasTimes && <th scope="col">Modified</th>}
          </tr>
        </thead>
        <tbody>
          {first > 0 && (
            <tr aria-hidden="true" style={{ height: first * ROW }}>
              <td colSpan={columns} />
            </tr>
          )}
          {drawn.map((child) => (
            <tr key={child.path} aria-busy={busy === child.path || undefined}>
              <td className="archive-name">
                <button
                  type="button"
                  className="flat archive-entry"
                  disabled={busy !== null}
                  title={child.name}
                  onClick={() => onChoose(child)}
                >
                  <Icon name={child.dir ? Folder : File} />
                  <span className="archive-label">{child.name}</span>
                </button>
              </td>
              <td className="archive-size">{child.dir ? "" : formatSize(child.size)}</td>
              {hasTimes && <td className="archive-time">{child.modified ? timeFormat.format(child.modified) : ""}</td>}
            </tr>
          ))}
          {last < rows.count && (
            <tr aria-hidden="true" style={{ height: (rows.count - last) * ROW }}>
              <td colSpan={columns} />
            </tr>
          )}
        </tbody>
      </table>
    </div>
  );
}
