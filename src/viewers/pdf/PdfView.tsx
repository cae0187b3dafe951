import { ChevronDown, ChevronUp } from "lucide-react";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { KeyboardEvent, PointerEvent } from "react";

import { IconButton } from "../../components";
import { openUrl } from "../../platform";
import { ContentsMenu } from "../services/ContentsMenu";
import type { Outline, OutlineEntry } from "../services/ContentsMenu";
import { FailureView, LoadingView } from "../services/ViewerMessages";
import { ViewerToolbar } from "../services/ViewerToolbar";
import { useStatistics } from "../services/contexts";
import { countLabel } from "../services/countLabel";
import { useViewState } from "../services/viewState";
import type { ViewerProps } from "../types";
import { PdfPageView } from "./PdfPageView";
import { RenderQueue } from "./renderQueue";
import {
  type DestinationSource,
  type LinkBox,
  actionPage,
  currentEntry,
  destinationTarget,
  flattenOutline,
  isExternalUrl,
  withPages,
} from "./parse/navigation";
import {
  type PageWindows,
  type Place,
  START_PLACE,
  layoutSheet,
  pageAt,
  pageTop,
  placeTop,
  sameWindows,
  scrollState,
} from "./parse/sheetLayout";
import { type OpenedPdf, usePdfDocument } from "./usePdfDocument";
import "./PdfView.css";

const PLACE_DELAY = 250;
const NO_WINDOWS: PageWindows = { first: 0, last: 0, keepFirst: 0, keepLast: 0 };

export function PdfView({ doc, zoom }: ViewerProps) {
  const state = usePdfDocument(doc);
  if (state.state === "loading") return <LoadingView />;
  if (state.state === "error") return <FailureView message={state.message} />;
  return <PdfReader doc={doc} zoom={zoom} opened={state.opened} />;
}

function destinationSource(opened: OpenedPdf): DestinationSource {
  const { document: pdf } = opened;
  return {
    getDestination: (name) => pdf.getDestination(name),
    getPageIndex: (ref) => pdf.getPageIndex(ref as Parameters<typeof pdf.getPageIndex>[0]),
    viewport: async (index) => {
      const viewport = (await pdf.getPage(index + 1)).getViewport({ scale: 1 });
      return { height: viewport.height, toViewport: (x, y) => viewport.convertToViewportPoint(x, y) };
    },
  };
}

/** The outline of the shown document, or null when it has none. */
function useOutline(opened: OpenedPdf): OutlineEntry[] | null {
  const [entries, setEntries] = useState<OutlineEntry[] | null>(null);
  useEffect(() => {
    let live = true;
    setEntries(null);
    (async () => {
      const tree = await opened.document.getOutline();
      const flat = flattenOutline(tree ?? []);
      if (flat.length === 0) return;
      const resolved = await withPages(flat, destinationSource(opened));
      if (live) setEntries(resolved);
    })().catch(() => {});
    return () => {
      live = false;
    };
  }, [opened]);
  return entries;
}

interface ReaderProps extends Pick<ViewerProps, "doc" | "zoom"> {
  opened: OpenedPdf;
}

function PdfReader({ doc, zoom, opened }: ReaderProps) {
  const desk = useRef<HTMLDivElement>(null);
  const [storedPlace, storePlace] = useViewState<Place>(doc, "place", START_PLACE);
  const place = useRef(storedPlace);
  const [innerWidth, setInnerWidth] = useState(0);
  const [current, setCurrent] = useState(storedPlace.page);
  const [windows, setWindows] = useState(NO_WINDOWS);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const count = opened.sizes.length;
  const [queue] = useState(() => new RenderQueue());
  const currentRef = useRef(current);
  currentRef.current = current;
  const distance = useCallback((index: number) => Math.abs(index - currentRef.current), []);

  const layout = useMemo(() => layoutSheet(opened.sizes, innerWidth, zoom), [opened.sizes, innerWidth, zoom]);

  useStatistics(doc, [countLabel(count, "page")]);

  useLayoutEffect(() => {
    const element = desk.current;
    if (!element) return;
    element.focus({ preventScroll: true });
    setInnerWidth(element.clientWidth);
    const observer = new ResizeObserver(() => setInnerWidth(element.clientWidth));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const onScroll = useCallback(() => {
    const element = desk.current;
    if (!element) return;
    const next = scrollState(layout, element);
    place.current = next.place;
    setCurrent(next.current);
    setWindows((w) => (sameWindows(w, next.windows) ? w : next.windows));
    clearTimeout(timer.current);
    timer.current = setTimeout(() => storePlace(place.current), PLACE_DELAY);
  }, [layout, storePlace]);

  // Whenever the layout changes, the same point of the same page returns to
  // the top edge.
  useLayoutEffect(() => {
    const element = desk.current;
    if (!element || innerWidth === 0) return;
    element.scrollTop = placeTop(layout, place.current);
    element.scrollLeft = (element.scrollWidth - element.clientWidth) / 2;
    onScroll();
  }, [layout, innerWidth, onScroll]);

  useEffect(
    () => () => {
      clearTimeout(timer.current);
      storePlace(place.current);
    },
    [storePlace],
  );

  const goTo = useCallback(
    (index: number, frac = 0) => {
      const element = desk.current;
      if (element) element.scrollTop = pageTop(layout, index, frac);
    },
    [layout],
  );

  const followDestination = useCallback(
    (dest: unknown) => {
      destinationTarget(dest, destinationSource(opened))
        .then((target) => target && goTo(target.page, target.frac))
        .catch((error: unknown) => console.error("PDF link:", error));
    },
    [opened, goTo],
  );

  const onLink = useCallback(
    (box: LinkBox) => {
      if (box.url !== undefined) {
        if (isExternalUrl(box.url)) openUrl(box.url).catch((error: unknown) => console.error(error));
        return;
      }
      if (box.action !== undefined) {
        const top = pageAt(layout.tops, desk.current?.scrollTop ?? 0);
        const page = actionPage(box.action, top, count);
        if (page !== null) goTo(page);
        return;
      }
      if (box.dest !== undefined) followDestination(box.dest);
    },
    [layout, count, goTo, followDestination],
  );

  const outlineEntries = useOutline(opened);
  const outline: Outline | null = outlineEntries && {
    items: outlineEntries,
    current: currentEntry(outlineEntries, current),
    go: (entry) => {
      if (entry.target !== null && entry.target !== undefined) followDestination(entry.target);
    },
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.metaKey || event.ctrlKey || event.altKey) return;
    const target = {
      ArrowLeft: current - 1,
      PageUp: current - 1,
      ArrowRight: current + 1,
      PageDown: current + 1,
      Home: 0,
      End: count - 1,
    }[event.key];
    if (target === undefined) return;
    event.preventDefault();
    goTo(target);
  };

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    const layer = (event.target as Element).closest?.(".pdf-text");
    if (!layer) return;
    layer.classList.add("selecting");
    const release = () => {
      layer.classList.remove("selecting");
      window.removeEventListener("pointerup", release);
    };
    window.addEventListener("pointerup", release);
  };

  const pages = [];
  for (let i = windows.keepFirst; i <= Math.min(windows.keepLast, count - 1); i++) {
    const size = opened.sizes[i]!;
    pages.push(
      <PdfPageView
        key={i}
        opened={opened}
        index={i}
        scale={layout.scale}
        top={layout.tops[i]!}
        width={Math.round(size.w * layout.scale)}
        height={layout.heights[i]!}
        draw={i >= windows.first && i <= windows.last}
        queue={queue}
        distance={distance}
        onLink={onLink}
      />,
    );
  }

  return (
    <>
      <ViewerToolbar>
        {outline && <ContentsMenu outline={outline} />}
        <IconButton label="Previous page" icon={ChevronUp} disabled={current <= 0} onClick={() => goTo(current - 1)} />
        <span className="pdf-count" aria-live="polite">
          {current + 1} of {count}
        </span>
        <IconButton
          label="Next page"
          icon={ChevronDown}
          disabled={current >= count - 1}
          onClick={() => goTo(current + 1)}
        />
      </ViewerToolbar>
      <div
        ref={desk}
        className="pdf-desk"
        tabIndex={0}
        onScroll={onScroll}
        onKeyDown={onKeyDown}
        onPointerDown={onPointerDown}
      >
        <div className="pdf-sheet" style={{ height: layout.height, minWidth: layout.width }}>
          {pages}
        </div>
      </div>
    </>
  );
}
