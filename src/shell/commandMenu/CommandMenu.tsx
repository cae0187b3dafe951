import { useEffect, useId, useMemo, useRef, useState } from "react";
import type { KeyboardEvent } from "react";

import { Icon } from "../../components";
import { altLabel } from "../../settings/flags";
import { resultList } from "./matchEntries";
import type { CommandEntry } from "./matchEntries";
import "./commandMenu.css";

export interface CommandMenuProps {
  entries: readonly CommandEntry[];
  onClose: () => void;
}

/** The keyboard-first menu of documents, recent files and actions. */
export function CommandMenu({ entries, onClose }: CommandMenuProps) {
  const [query, setQuery] = useState("");
  const [highlight, setHighlight] = useState(0);
  const results = useMemo(() => resultList(entries, query), [entries, query]);
  const listRef = useRef<HTMLDivElement>(null);
  const ids = useId();
  const optionId = (i: number) => `${ids}-option-${i}`;

  useEffect(() => {
    const option = listRef.current?.querySelector<HTMLElement>(`[data-index="${highlight}"]`);
    option?.scrollIntoView?.({ block: "nearest" });
  }, [highlight]);

  const run = (entry: CommandEntry | undefined, beside: boolean) => {
    if (!entry) return;
    onClose();
    entry.run(beside);
  };

  const onKeyDown = (e: KeyboardEvent) => {
    switch (e.key) {
      case "ArrowDown":
        setHighlight((h) => Math.min(h + 1, Math.max(results.length - 1, 0)));
        break;
      case "ArrowUp":
        setHighlight((h) => Math.max(h - 1, 0));
        break;
      case "Enter":
        run(results[highlight], e.altKey);
        break;
      case "Escape":
        onClose();
        break;
      default:
        return;
    }
    e.preventDefault();
  };

  let lastSection: string | null = null;
  return (
    <div
      className="command-backdrop"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div className="command-menu" role="dialog" aria-label="Command menu" onKeyDown={onKeyDown}>
        <input
          type="search"
          className="command-input"
          placeholder="Search documents and actions"
          autoFocus
          role="combobox"
          aria-expanded="true"
          aria-controls={`${ids}-list`}
          aria-activedescendant={results.length > 0 ? optionId(highlight) : undefined}
          value={query}
          onChange={(e) => {
            setQuery(e.target.value);
            setHighlight(0);
          }}
        />
        <div className="command-list" role="listbox" id={`${ids}-list`} ref={listRef}>
          {results.length === 0 ? (
            <div className="command-empty">Nothing matches.</div>
          ) : (
            results.map((entry, i) => {
              const label =
                entry.section !== lastSection ? (
                  <div className="section-label" role="presentation">
                    {entry.section}
                  </div>
                ) : null;
              lastSection = entry.section;
              const active = i === highlight;
              return (
                <div key={entry.id} role="presentation">
                  {label}
                  <button
                    type="button"
                    id={optionId(i)}
                    data-index={i}
                    role="option"
                    aria-selected={active}
                    tabIndex={-1}
                    className={active ? "row active" : "row"}
                    onMouseMove={() => {
                      if (!active) setHighlight(i);
                    }}
                    onClick={(e) => run(entry, e.altKey)}
                  >
                    <Icon name={entry.icon} />
                    <span className="row-text">
                      <span className="row-title">{entry.title}</span>
                      {entry.detail ? <span className="row-subtitle">{entry.detail}</span> : null}
                    </span>
                    {entry.shortcut ? <kbd className="command-key">{entry.shortcut}</kbd> : null}
                  </button>
                </div>
              );
            })
          )}
        </div>
        <div className="command-hints">
          <span>
            <kbd>↵</kbd> Open
          </span>
          <span>
            <kbd>{altLabel}↵</kbd> Open beside
          </span>
          <span>
            <kbd>esc</kbd> Close
          </span>
        </div>
      </div>
    </div>
  );
}
