import { ChevronLeft, ChevronRight, Columns2 } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState } from "react";

import { IconButton } from "../../components";
import { errorText } from "../../platform";
import { FailureView, LoadingView } from "../services/ViewerMessages";
import { ViewerToolbar } from "../services/ViewerToolbar";
import { useStatistics } from "../services/contexts";
import { countLabel } from "../services/countLabel";
import { useByteLoader } from "../services/loaders";
import { useViewState } from "../services/viewState";
import type { ViewerProps } from "../types";
import type { PageSet } from "./parse/openPages";
import { pageCountText, shownPages } from "./parse/pageOrder";
import { usePaneKeys } from "./useKeys";
import "./ComicView.css";

type Opened = { state: "loading" } | { state: "ready"; pages: PageSet } | { state: "error"; message: string };

export const OPEN_FAILED = "Could not open this comic. ";

function usePageSet(doc: ViewerProps["doc"]): Opened {
  const bytes = useByteLoader(doc);
  const [opened, setOpened] = useState<Opened>({ state: "loading" });
  useEffect(() => {
    if (bytes.state !== "ready") {
      if (bytes.state === "error") setOpened({ state: "error", message: bytes.message });
      return;
    }
    let current = true;
    let made: PageSet | null = null;
    import("./parse/openPages")
      .then(({ openPages }) => {
        made = openPages(new Uint8Array(bytes.value));
        if (!current) return made.close();
        setOpened({ state: "ready", pages: made });
      })
      .catch((error: unknown) => current && setOpened({ state: "error", message: OPEN_FAILED + errorText(error) }));
    return () => {
      current = false;
      made?.close();
    };
  }, [bytes]);
  return opened;
}

export function ComicView({ doc, zoom }: ViewerProps) {
  const opened = usePageSet(doc);
  if (opened.state === "loading") return <LoadingView />;
  if (opened.state === "error") return <FailureView message={opened.message} />;
  if (opened.pages.count === 0) return <FailureView message="There are no pictures in this comic." />;
  return <ComicReader doc={doc} zoom={zoom} pages={opened.pages} />;
}

/** The object URL of a page, or the reason it could not be extracted. */
function pageSource(pages: PageSet, i: number): { url: string } | { message: string } {
  try {
    return { url: pages.url(i) };
  } catch (error) {
    return { message: errorText(error) };
  }
}

function ComicPage({ pages, index, height, maxWidth }: { pages: PageSet; index: number; height: number; maxWidth?: number }) {
  const [broken, setBroken] = useState(false);
  const source = pageSource(pages, index);
  const label = `Page ${index + 1}`;
  const style = { height, maxWidth };
  if ("message" in source || broken) {
    const reason = "message" in source ? source.message : "The picture is damaged.";
    return (
      <div className="comic-page comic-page-failed" role="img" aria-label={label} style={{ height, width: maxWidth ? Math.min(maxWidth, height * 0.7) : height * 0.7 }}>
        <p>
          {label} could not be shown. {reason}
        </p>
      </div>
    );
  }
  return (
    <img
      className="comic-page"
      src={source.url}
      alt={label}
      draggable={false}
      decoding="async"
      style={style}
      onError={() => setBroken(true)}
    />
  );
}

function ComicReader({ doc, zoom, pages }: Pick<ViewerProps, "doc" | "zoom"> & { pages: PageSet }) {
  const n = pages.count;
  const last = Math.max(0, n - 1);
  const [stored, setStored] = useViewState(doc, "page", 0);
  const [spread, setSpread] = useViewState(doc, "spread", false);
  const stage = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ w: 0, h: 0 });
  const shown = shownPages(stored, n, spread);

  useStatistics(doc, [countLabel(n, "page")]);

  useLayoutEffect(() => {
    const element = stage.current;
    if (!element) return;
    const measure = () => setSize({ w: element.clientWidth, h: element.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const go = (page: number) => setStored(Math.min(Math.max(0, page), last));
  const next = () => !shown.atEnd && go(shown.next);
  const previous = () => !shown.atStart && go(shown.previous);

  // Back to the top left, and the next pictures fetched ahead of time.
  useEffect(() => {
    stage.current?.scrollTo?.(0, 0);
    if (shown.atEnd) return;
    const ahead = spread ? [shown.next, shown.next + 1] : [shown.next];
    for (const i of ahead) {
      if (i > last) continue;
      const source = pageSource(pages, i);
      if ("url" in source) new Image().src = source.url;
    }
  }, [shown.first, spread, pages]);

  usePaneKeys((event) => {
    switch (event.key) {
      case "ArrowRight":
      case "PageDown":
        next();
        return true;
      case " ":
        if (event.shiftKey) previous();
        else next();
        return true;
      case "ArrowLeft":
      case "PageUp":
        previous();
        return true;
      case "Home":
        go(0);
        return true;
      case "End":
        go(last);
        return true;
      default:
        return false;
    }
  });

  const onClick = (event: React.MouseEvent<HTMLDivElement>) => {
    if (zoom > 1) return;
    const selection = window.getSelection?.();
    if (selection && !selection.isCollapsed) return;
    const box = event.currentTarget.getBoundingClientRect();
    if (event.clientX - box.left < box.width / 3) previous();
    else next();
  };

  const height = Math.max(0, (size.h - 32) * zoom);
  const maxWidth = zoom <= 1 ? Math.max(0, (size.w - 32) / shown.pages.length) : undefined;

  return (
    <div className="comic">
      <ViewerToolbar>
        <IconButton label="Previous page" icon={ChevronLeft} disabled={shown.atStart} onClick={previous} />
        <span className="comic-count" aria-live="polite">
          {pageCountText(shown, n)}
        </span>
        <IconButton label="Next page" icon={ChevronRight} disabled={shown.atEnd} onClick={next} />
        <IconButton
          label={spread ? "One page" : "Two pages"}
          icon={Columns2}
          className="comic-spread-toggle"
          aria-pressed={spread}
          onClick={() => setSpread(!spread)}
        />
      </ViewerToolbar>
      <div className="comic-stage" ref={stage} onClick={onClick}>
        <div className="comic-spread">
          {size.h > 0 &&
            shown.pages.map((i) => <ComicPage key={i} pages={pages} index={i} height={height} maxWidth={maxWidth} />)}
        </div>
      </div>
    </div>
  );
}
