import { List } from "lucide-react";
import { useEffect, useRef, useState } from "react";

import { IconButton, Popover } from "../../components";
import "./viewerServices.css";

export interface OutlineEntry<T = unknown> {
  title: string;
  /** Nesting below the shallowest entry, from 0. */
  depth: number;
  target: T;
  /** 0-based page shown after the title. */
  page?: number;
  id?: string;
}

export interface Outline<T = unknown> {
  items: OutlineEntry<T>[];
  current?: number;
  go: (entry: OutlineEntry<T>) => void;
}

const MAX_DEPTH = 5;

export const indentOf = (depth: number): string =>
  `${0.5 + 0.85 * Math.min(Math.max(depth, 0), MAX_DEPTH)}rem`;

/** The "Contents" button and its list of the document's outline. */
export function ContentsMenu<T>({ outline }: { outline: Outline<T> | null }) {
  const [open, setOpen] = useState(false);
  const list = useRef<HTMLUListElement>(null);
  const empty = !outline || outline.items.length === 0;
  const shown = open && !empty;

  useEffect(() => {
    if (!shown) return;
    list.current
      ?.querySelector<HTMLElement>("[aria-current]")
      ?.scrollIntoView?.({ block: "nearest" });
  }, [shown]);

  return (
    <div className="popover-anchor contents-anchor">
      <IconButton
        label="Contents"
        icon={List}
        disabled={empty}
        aria-expanded={shown}
        onClick={() => setOpen((o) => !o)}
      />
      <Popover open={shown} onClose={() => setOpen(false)} label="Contents" className="contents-menu">
        <div className="section-label">Contents</div>
        <ul ref={list}>
          {outline?.items.map((entry, i) => (
            <li key={entry.id ?? i}>
              <button
                type="button"
                className={`row contents-row${entry.depth > 0 ? " nested" : ""}${i === outline.current ? " current" : ""}`}
                style={{ paddingLeft: indentOf(entry.depth) }}
                aria-current={i === outline.current ? "location" : undefined}
                onClick={() => {
                  setOpen(false);
                  outline.go(entry);
                }}
              >
                <span className="row-title">{entry.title || "Untitled"}</span>
                {entry.page !== undefined && <span className="contents-page">{entry.page + 1}</span>}
              </button>
            </li>
          ))}
        </ul>
      </Popover>
    </div>
  );
}
