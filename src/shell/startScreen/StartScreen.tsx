import { MousePointerClick } from "lucide-react";
import { useMemo, useState } from "react";

import { Icon } from "../../components";
import { viewers } from "../../viewers/registry";
import { buildShelves } from "./shelves";
import { dragSummary, fileManagerName } from "./startTexts";
import { useDefaultsState } from "./useDefaultsState";
import "./startScreen.css";

export interface StartScreenProps {
  /** Paths being dragged over the window, or null. */
  dragPaths: readonly string[] | null;
  open: () => void;
  defaultApps: () => void;
}

let shelvesOnce: ReturnType<typeof buildShelves> | null = null;
const shelvesData = () => (shelvesOnce ??= buildShelves(viewers));

/** What an empty main window shows: drop zone, shelves, Open Files, nudge. */
export function StartScreen({ dragPaths, open, defaultApps }: StartScreenProps) {
  const { shelves, known } = shelvesData();
  const [expanded, setExpanded] = useState<ReadonlySet<number>>(new Set());
  const drag = useMemo(() => (dragPaths ? dragSummary(dragPaths, known) : null), [dragPaths, known]);

  // One element in both states, so the live region is in place before a drag
  // changes what it says.
  return (
    <div className={drag?.className ?? "dropzone"}>
      <div className="dropzone-says" aria-live="polite">
        <h2>{drag ? drag.heading : "Drop any document"}</h2>
        <p>{drag ? drag.text : "PDFs, Word files, slides, pictures, code and more. It all stays on this computer."}</p>
      </div>
      {!drag && (
        <>
          <div className="dropzone-shelves">
            {shelves.map((shelf, s) => {
              const open = expanded.has(s);
              const list = open ? [...shelf.shown, ...shelf.rest] : shelf.shown;
              return (
                <div className="dropzone-shelf" key={shelf.label}>
                  <div className="dropzone-shelf-label">{shelf.label}</div>
                  <div className="dropzone-stickers">
                    {list.map((ext, i) => (
                      <span key={ext} className={`dropzone-sticker dropzone-sticker-${(i + s) % 5}`}>
                        {ext}
                      </span>
                    ))}
                    {!open && shelf.rest.length > 0 && (
                      <button
                        type="button"
                        className="dropzone-sticker more"
                        onClick={() => setExpanded((e) => new Set(e).add(s))}
                      >
                        +{shelf.rest.length} more
                      </button>
                    )}
                  </div>
                </div>
              );
            })}
          </div>
          <div className="dropzone-open">
            <button type="button" className="suggested pill" onClick={open}>
              <Icon name="folder" />
              Open Files
            </button>
            <span>or drag them in</span>
          </div>
          <Nudge defaultApps={defaultApps} />
        </>
      )}
    </div>
  );
}

/** The offer to become the default reader while no type opens here. */
export function Nudge({ defaultApps }: { defaultApps: () => void }) {
  const state = useDefaultsState();
  if (state !== "none-ours") return null;
  return (
    <div className="dropzone-defaults">
      <Icon name={MousePointerClick} size={20} />
      <div className="dropzone-defaults-text">
        <strong>Open files here with a double-click</strong>
        <span>Make Quillfern the app that opens the files you pick in {fileManagerName(navigator.userAgent)}.</span>
      </div>
      <button type="button" onClick={defaultApps}>
        Configure
      </button>
    </div>
  );
}
