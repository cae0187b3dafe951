import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import { useScheme } from "../../highlight";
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
import { useRenderedParts } from "../markdown/renderedParts";
import { NotebookParts } from "./readNotebook";
import "../markdown/markdown.css";
import "./notebook.css";

const HEADINGS = ".notebook-markdown :is(h1, h2, h3)";

type Reading = { ok: true; cells: number; kernel: string } | { ok: false; message: string };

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
      const parts = new NotebookParts(text, folder);
      return { ok: true, cells: parts.cells, kernel: parts.kernel };
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error);
      return { ok: false, message: `This notebook could not be read. ${message}` };
    }
  }, [text, folder]);
  useStatistics(doc, reading.ok ? [countLabel(reading.cells, "cell"), reading.kernel] : []);

  const block = useRef<HTMLDivElement>(null);
  const [entries, setEntries] = useState<HeadingEntry[]>([]);
  const parts = useCallback(() => new NotebookParts(text, folder), [text, folder]);
  useRenderedParts(block, parts, useScheme(), () =>
    setEntries(block.current ? headingOutline(block.current, HEADINGS) : []),
  );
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
    />
  );
}
