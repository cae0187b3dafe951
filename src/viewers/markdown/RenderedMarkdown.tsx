import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import { useScheme } from "../../highlight";
import type { Outline } from "../services/ContentsMenu";
import { dirname } from "../services/paths";
import { followLink } from "./documentLinks";
import { headingOutline, type HeadingEntry } from "./headingOutline";
import { MarkdownParts } from "./renderMarkdown";
import { useRenderedParts } from "./renderedParts";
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
  const split = useMemo(() => splitFrontMatter(text), [text]);

  const block = useRef<HTMLDivElement>(null);
  const body = useRef<HTMLDivElement>(null);
  const scheme = useScheme();
  const [entries, setEntries] = useState<HeadingEntry[]>([]);
  const [current, setCurrent] = useState(0);
  const parts = useCallback(() => new MarkdownParts(split.body, folder), [split.body, folder]);
  const rendered = useRenderedParts(body, parts, scheme, () =>
    setEntries(body.current ? headingOutline(body.current, HEADINGS) : []),
  );

  // The current entry follows the scrolling of the pane's page.
  useEffect(() => {
    const page = block.current?.closest(".page");
    if (!page || entries.length === 0) return;
    const ids = idIndex(body.current);
    const headings = entries.map((e) => ids.get(e.target));
    const update = () => setCurrent(currentHeading(headings, page.getBoundingClientRect().top + READING_LINE));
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
      {split.frontMatter !== null && (
        <details className="front-matter">
          <summary>Front matter</summary>
          <pre>
            <code>{split.frontMatter}</code>
          </pre>
        </details>
      )}
      <div ref={body} data-rendered={rendered ? "" : undefined} />
    </div>
  );
}

/** Identifier → first element with it, inside `root`. */
function idIndex(root: Element | null): Map<string, Element> {
  const map = new Map<string, Element>();
  for (const el of root?.querySelectorAll("[id]") ?? []) if (!map.has(el.id)) map.set(el.id, el);
  return map;
}

/**
 * Index of the last heading whose top is at or above `line`, or 0. Only the
 * headings of the part at the line are measured: parts out of sight are not
 * laid out, and the order of parts gives the rest.
 */
function currentHeading(headings: Array<Element | undefined>, line: number): number {
  const partOf = (h: Element | undefined) => h?.closest(".rendered-part") ?? null;
  let index = 0;
  let reached: Element | null = null;
  let passed = false;
  headings.forEach((h, i) => {
    if (!h || passed) return;
    const part = partOf(h);
    if (part && part !== reached) {
      if (part.getBoundingClientRect().top > line) {
        passed = true;
        return;
      }
      reached = part;
    }
    if (part && part.getBoundingClientRect().bottom <= line) index = i;
    else if (h.getBoundingClientRect().top <= line) index = i;
    else passed = true;
  });
  return index;
}

