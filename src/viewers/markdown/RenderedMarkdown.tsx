import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import { useCodeBlockColouring, useScheme } from "../../highlight";
import type { Outline } from "../services/ContentsMenu";
import { dirname } from "../services/paths";
import { followLink } from "./documentLinks";
import { headingOutline, type HeadingEntry } from "./headingOutline";
import { renderMarkdown } from "./renderMarkdown";
import { splitFrontMatter } from "./frontMatter";
import "./markdown.css";

const HEADINGS = "h1, h2, h3, h4, h5, h6";
/** A heading counts as reached this far below the page's top edge. */
const READING_LINE = 80;

/** The element with exactly this identifier inside `root`. */
export function findById(root: Element | null, id: string): Element | undefined {
  if (!root) return undefined;
  return Array.from(root.querySelectorAll("[id]")).find((el) => el.id === id);
}

export function RenderedMarkdown(props: {
  text: string;
  path: string;
  onOpenPath: (path: string) => void;
  onOutline: (outline: Outline<string> | null) => void;
}) {
  const { text, path, onOpenPath, onOutline } = props;
  const folder = dirname(path);
  const { frontMatter, html } = useMemo(() => {
    const split = splitFrontMatter(text);
    return { frontMatter: split.frontMatter, html: renderMarkdown(split.body, folder) };
  }, [text, folder]);

  const block = useRef<HTMLDivElement>(null);
  const body = useRef<HTMLDivElement>(null);
  useCodeBlockColouring(body, html, useScheme());

  const [entries, setEntries] = useState<HeadingEntry[]>([]);
  const [current, setCurrent] = useState(0);
  useEffect(() => {
    setEntries(body.current ? headingOutline(body.current, HEADINGS) : []);
  }, [html]);

  // The current entry follows the scrolling of the pane's page.
  useEffect(() => {
    const page = block.current?.closest(".page");
    if (!page || entries.length === 0) return;
    const headings = entries.map((e) => findById(body.current, e.target));
    const update = () => {
      const line = page.getBoundingClientRect().top + READING_LINE;
      let index = 0;
      headings.forEach((h, i) => {
        if (h && h.getBoundingClientRect().top <= line) index = i;
      });
      setCurrent(index);
    };
    update();
    let frame = 0;
    const onScroll = () => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        update();
      });
    };
    page.addEventListener("scroll", onScroll, { passive: true });
    return () => {
      page.removeEventListener("scroll", onScroll);
      if (frame) cancelAnimationFrame(frame);
    };
  }, [entries]);

  const go = useCallback((entry: { target: string }) => {
    findById(body.current, entry.target)?.scrollIntoView();
  }, []);

  useEffect(() => {
    onOutline(entries.length > 0 ? { items: entries, current, go } : null);
  }, [entries, current, go, onOutline]);
  useEffect(() => () => onOutline(null), [onOutline]);

  return (
    <div
      ref={block}
      className="markdown"
      onClick={(event) =>
        followLink(event, {
          folder,
          decodeAnchor: true,
          scrollTo: (id) => findById(block.current, id)?.scrollIntoView(),
          onOpenPath,
        })
      }
    >
      {frontMatter !== null && (
        <details className="front-matter">
          <summary>Front matter</summary>
          <pre>
            <code>{frontMatter}</code>
          </pre>
        </details>
      )}
      <div ref={body} dangerouslySetInnerHTML={{ __html: html }} />
    </div>
  );
}
