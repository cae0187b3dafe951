import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import { useCodeBlockColouring, useScheme } from "../../highlight";
import { followLink } from "../markdown/documentLinks";
import { headingOutline, type HeadingEntry } from "../markdown/headingOutline";
import { findById } from "../markdown/RenderedMarkdown";
import { ContentsMenu, type Outline } from "../services/ContentsMenu";
import { countLabel } from "../services/countLabel";
import { useStatistics } from "../services/contexts";
import { useTextLoader } from "../services/loaders";
import { dirname } from "../services/paths";
import { FailureView, LoadStateView } from "../services/ViewerMessages";
import { ViewerToolbar } from "../services/ViewerToolbar";
import type { DocumentRecord, ViewerProps } from "../types";
import { readNotebook, type Notebook } from "./readNotebook";
import "../markdown/markdown.css";
import "./notebook.css";

const HEADINGS = ".notebook-markdown :is(h1, h2, h3)";

type Reading = { ok: true; notebook: Notebook } | { ok: false; message: string };

export function NotebookView({ doc, onOpenPath }: ViewerProps) {
  const load = useTextLoader(doc);
  const [outline, setOutline] = useState<Outline<string> | null>(null);
  return (
    <>
      <ViewerToolbar>
        <ContentsMenu outline={outline} />
      </ViewerToolbar>
      <LoadStateView
        state={load}
        render={(text) => (
          <NotebookPage text={text} doc={doc} onOpenPath={onOpenPath} onOutline={setOutline} />
        )}
      />
    </>
  );
}

function NotebookPage(props: {
  text: string;
  doc: DocumentRecord;
  onOpenPath: (path: string) => void;
  onOutline: (outline: Outline<string> | null) => void;
}) {
  const { text, doc, onOpenPath, onOutline } = props;
  const folder = dirname(doc.path);
  const reading = useMemo<Reading>(() => {
    try {
      return { ok: true, notebook: readNotebook(text, folder) };
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error);
      return { ok: false, message: `This notebook could not be read. ${message}` };
    }
  }, [text, folder]);
  const notebook = reading.ok ? reading.notebook : null;
  useStatistics(doc, notebook ? [countLabel(notebook.cells, "cell"), notebook.kernel] : []);

  const block = useRef<HTMLDivElement>(null);
  const html = notebook?.html ?? "";
  useCodeBlockColouring(block, html, useScheme());

  const [entries, setEntries] = useState<HeadingEntry[]>([]);
  useEffect(() => {
    setEntries(block.current ? headingOutline(block.current, HEADINGS) : []);
  }, [html]);
  const go = useCallback((entry: { target: string }) => {
    findById(block.current, entry.target)?.scrollIntoView();
  }, []);
  useEffect(() => {
    onOutline(entries.length > 0 ? { items: entries, go } : null);
  }, [entries, go, onOutline]);
  useEffect(() => () => onOutline(null), [onOutline]);

  if (!reading.ok) return <FailureView message={reading.message} />;
  return (
    <div
      ref={block}
      className="notebook"
      onClick={(event) =>
        followLink(event, {
          folder,
          decodeAnchor: false,
          scrollTo: (id) => findById(block.current, id)?.scrollIntoView(),
          onOpenPath,
        })
      }
      dangerouslySetInnerHTML={{ __html: html }}
    />
  );
}
