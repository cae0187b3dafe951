import { ChevronLeft, ChevronRight } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";

import { IconButton } from "../../components";
import { errorText, openUrl } from "../../platform";
import { usePaneKeys } from "../comic/useKeys";
import { ContentsMenu } from "../services/ContentsMenu";
import type { Outline, OutlineEntry } from "../services/ContentsMenu";
import { Busy, FailureView, LoadingView } from "../services/ViewerMessages";
import { ViewerToolbar } from "../services/ViewerToolbar";
import { useByteLoader } from "../services/loaders";
import { useViewState } from "../services/viewState";
import type { ViewerProps } from "../types";
import type { BookLocation, BookReader } from "./bookReader";
import { bookStyles } from "./bookStyles";
import { pageKey } from "./pageKeys";
import "./EbookView.css";

export const OPEN_FAILED = "Could not open this book. ";

// Each loaded copy of the file gets a reader of its own: a changed file starts
// afresh, without the old reader, location or failure.
const copies = new WeakMap<ArrayBuffer, number>();
let copiesMade = 0;
function copyId(bytes: ArrayBuffer): number {
  let id = copies.get(bytes);
  if (id === undefined) {
    id = ++copiesMade;
    copies.set(bytes, id);
  }
  return id;
}

export function EbookView({ doc, zoom }: ViewerProps) {
  const bytes = useByteLoader(doc);
  if (bytes.state === "loading") return <LoadingView />;
  if (bytes.state === "error") return <FailureView message={bytes.message} />;
  return <EbookReader key={copyId(bytes.value)} doc={doc} zoom={zoom} bytes={bytes.value} />;
}

interface ReaderProps extends Pick<ViewerProps, "doc" | "zoom"> {
  bytes: ArrayBuffer;
}

function EbookReader({ doc, zoom, bytes }: ReaderProps) {
  const host = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useViewState<string | null>(doc, "place", null);
  const placeRef = useRef(place);
  placeRef.current = place;
  const zoomRef = useRef(zoom);
  zoomRef.current = zoom;
  const [reader, setReader] = useState<BookReader | null>(null);
  const [location, setLocation] = useState<BookLocation | null>(null);
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    let current = true;
    let made: BookReader | null = null;
    const onKey = (event: KeyboardEvent) => {
      const action = made && pageKey(event, made);
      if (action) {
        event.preventDefault();
        void action();
      }
    };
    (async () => {
      const { BookReader } = await import("./bookReader");
      const opened = await BookReader.open(new Uint8Array(bytes), {
        onRelocate: (next) => {
          if (!current) return;
          setLocation(next);
          setPlace(next.cfi);
        },
        onExternalLink: (address) => void openUrl(address).catch((error: unknown) => console.error(error)),
        onDocLoad: (section) => {
          section.addEventListener("keydown", (event) => forwardKey(event, onKey));
          section.addEventListener("mousedown", () =>
            document.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })),
          );
        },
      });
      made = opened;
      if (!current || !host.current) return opened.destroy();
      const renderer = opened.renderer;
      renderer.setAttribute("max-column-count", "1");
      renderer.setAttribute("margin", "40px");
      renderer.setAttribute("gap", "6%");
      renderer.setAttribute("max-inline-size", `${Math.round(660 * zoomRef.current)}px`);
      renderer.setAttribute("animated", "");
      host.current.append(renderer);
      opened.setStyles(bookStyles(zoomRef.current));
      setReader(opened);
      await opened.start(placeRef.current);
    })().catch((error: unknown) => current && setFailure(OPEN_FAILED + errorText(error)));
    return () => {
      current = false;
      made?.destroy();
    };
  }, [bytes]);

  const ready = location !== null;

  // Zoom: the column width and the text size follow.
  useEffect(() => {
    if (!reader || !ready) return;
    reader.renderer.setAttribute("max-inline-size", `${Math.round(660 * zoom)}px`);
    reader.setStyles(bookStyles(zoom));
  }, [reader, ready, zoom]);

  // Appearance: the page takes the new colours without reopening.
  useEffect(() => {
    if (!reader) return;
    const restyle = () => reader.setStyles(bookStyles(zoomRef.current));
    const observer = new MutationObserver(restyle);
    observer.observe(document.documentElement, { attributes: true });
    const scheme = window.matchMedia?.("(prefers-color-scheme: dark)");
    scheme?.addEventListener?.("change", restyle);
    return () => {
      observer.disconnect();
      scheme?.removeEventListener?.("change", restyle);
    };
  }, [reader]);

  usePaneKeys((event) => {
    const action = reader && pageKey(event, reader);
    if (!action) return false;
    void action();
    return true;
  });

  const outline: Outline<string> | null = useMemo(() => {
    if (!reader) return null;
    const items: OutlineEntry<string>[] = reader.toc
      .filter((entry) => entry.href)
      .map((entry) => ({ title: entry.label || "Untitled", depth: entry.depth, target: entry.href!, id: `${entry.id}` }));
    if (items.length === 0) return null;
    const current = items.findIndex((item) => item.id === `${location?.tocId}`);
    return {
      items,
      current: current < 0 ? undefined : current,
      go: (entry) => void reader.goTo(entry.target).catch((error: unknown) => console.warn(error)),
    };
  }, [reader, location?.tocId]);

  if (failure) return <FailureView message={failure} />;

  return (
    <div className="ebook">
      <ViewerToolbar>
        <IconButton
          label="Previous page"
          icon={ChevronLeft}
          disabled={!location || location.atStart}
          onClick={() => void reader?.prev()}
        />
        <ContentsMenu outline={outline} />
        <IconButton
          label="Next page"
          icon={ChevronRight}
          disabled={!location || location.atEnd}
          onClick={() => void reader?.next()}
        />
      </ViewerToolbar>
      <div className="ebook-host" ref={host}>
        {!ready && (
          <div className="ebook-loading">
            <Busy text="Loading" />
          </div>
        )}
      </div>
      <div className="ebook-status">
        <span className="ebook-chapter">{location?.chapter ?? ""}</span>
        <span className="ebook-progress">{location ? `${Math.round(location.fraction * 100)}%` : ""}</span>
      </div>
    </div>
  );
}

/**
 * A key pressed inside the book's pages: with Meta or Ctrl it goes to the
 * interface's window as a copy (so the program's shortcuts work), else it
 * may turn the page.
 */
function forwardKey(event: KeyboardEvent, turn: (event: KeyboardEvent) => void): void {
  if (event.metaKey || event.ctrlKey) {
    const copy = new KeyboardEvent("keydown", {
      key: event.key,
      code: event.code,
      ctrlKey: event.ctrlKey,
      metaKey: event.metaKey,
      shiftKey: event.shiftKey,
      altKey: event.altKey,
      repeat: event.repeat,
      bubbles: true,
      cancelable: true,
    });
    window.dispatchEvent(copy);
    if (copy.defaultPrevented) event.preventDefault();
    return;
  }
  turn(event);
}
