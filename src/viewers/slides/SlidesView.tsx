import { ChevronLeft, ChevronRight, StickyNote } from "lucide-react";
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import type { CSSProperties } from "react";

import { IconButton } from "../../components";
import { errorText, openUrl } from "../../platform";
import { ContentsMenu } from "../services/ContentsMenu";
import type { Outline } from "../services/ContentsMenu";
import { Busy, FailureView } from "../services/ViewerMessages";
import { ViewerToolbar } from "../services/ViewerToolbar";
import { useActivePaneGetter, useStatistics } from "../services/contexts";
import { countLabel } from "../services/countLabel";
import { readBytes, useLoadState, workerSource } from "../services/loaders";
import { useViewState } from "../services/viewState";
import type { ViewerProps } from "../types";
import type { SlideDeck } from "./deck";
import { loadDeck } from "./loadDeck";
import { clampSlide, counterText, fitScale, keyTarget, nearestFrame } from "./parse/navigation";
import { SLIDE_STYLES } from "./slideStyles";
import "./SlidesView.css";

const PX_PER_PT = 4 / 3;
const SLIDES_PER_FRAME = 8;
const EXTERNAL = /^(https?|mailto):/i;

function failureMessage(error: unknown): string {
  return `This presentation could not be shown. ${error instanceof Error ? error.message : errorText(error)}`;
}

function fromEditable(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLElement && target.isContentEditable) return true;
  return !!target.closest("input, textarea, select, [contenteditable]:not([contenteditable=false])");
}

/** Clicks on links inside the slides never navigate; web and mail addresses open outside. */
function onLinkClick(event: Event): void {
  const anchor = event
    .composedPath()
    .find((node): node is HTMLAnchorElement => node instanceof Element && node.localName === "a");
  if (!anchor) return;
  event.preventDefault();
  const mouse = event as MouseEvent;
  if (event.type !== "click" || mouse.button !== 0 || mouse.ctrlKey || mouse.metaKey || mouse.shiftKey || mouse.altKey) {
    return;
  }
  const href = anchor.getAttribute("href") ?? "";
  if (EXTERNAL.test(href)) openUrl(href).catch((error: unknown) => console.error(error));
}

/**
 * The deck of the current file, closed when the view moves on. A PowerPoint
 * deck goes to its worker as the address the worker fetches.
 */
function useDeck(doc: ViewerProps["doc"]) {
  const state = useLoadState(doc, (path) => (doc.ext === "odp" ? readBytes(path) : workerSource(path)));
  const [deck, setDeck] = useState<SlideDeck | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [progress, setProgress] = useState<[number, number] | null>(null);

  useEffect(() => {
    if (state.state !== "ready") return;
    let live = true;
    let made: SlideDeck | null = null;
    loadDeck(doc.ext, state.value, (done, total) => {
      if (live) setProgress([done, total]);
    }).then(
      (next) => {
        if (!live) {
          next.close();
          return;
        }
        made = next;
        setFailure(null);
        setDeck(next);
      },
      (error: unknown) => {
        if (live) setFailure(failureMessage(error));
      },
    );
    return () => {
      live = false;
      made?.close();
    };
  }, [state, doc.ext]);

  const error = state.state === "error" ? state.message : failure;
  return { deck, error, progress };
}

export function SlidesView({ doc, zoom }: ViewerProps) {
  const { deck, error, progress } = useDeck(doc);
  const [stored, setStored] = useViewState(doc, "slide", 0);
  const [notes, setNotes] = useViewState(doc, "notes", false);
  const view = useRef<HTMLDivElement>(null);
  const host = useRef<HTMLDivElement>(null);
  const frames = useRef<HTMLElement[]>([]);
  const wraps = useRef<HTMLElement[]>([]);
  const [size, setSize] = useState({ w: 0, h: 0 });
  const isActive = useActivePaneGetter();

  const count = deck ? deck.slides.length : 0;
  const current = clampSlide(stored, count) ?? 0;
  const slideW = (deck?.width ?? 720) * PX_PER_PT;
  const slideH = (deck?.height ?? 540) * PX_PER_PT;
  const scale = fitScale(size.w, size.h, slideW, slideH, zoom);

  useStatistics(doc, [deck ? countLabel(count, "slide") : null]);

  const latest = useRef({ current, count, stored });
  latest.current = { current, count, stored };

  const reveal = useCallback((index: number, behavior: ScrollBehavior) => {
    frames.current[index]?.scrollIntoView?.({ block: "center", inline: "nearest", behavior });
  }, []);

  const nearest = useCallback((): number => {
    const element = view.current;
    if (!element || frames.current.length === 0) return -1;
    const box = element.getBoundingClientRect();
    const centres = frames.current.map((frame) => {
      const r = frame.getBoundingClientRect();
      return r.top + r.height / 2;
    });
    return nearestFrame(centres, box.top + box.height / 2);
  }, []);

  // The slide a smooth scroll is heading for: the frames it passes on the
  // way do not become current, until it arrives or the reader scrolls.
  const heading = useRef<number | null>(null);
  const letGo = useCallback(() => {
    heading.current = null;
  }, []);

  const goTo = useCallback(
    (i: number) => {
      const target = clampSlide(i, latest.current.count);
      if (target === null) return;
      setStored(target);
      heading.current = nearest() === target ? null : target;
      reveal(target, "smooth");
    },
    [nearest, reveal, setStored],
  );

  // The view's size, followed.
  useLayoutEffect(() => {
    const element = view.current;
    if (!element) return;
    const measure = () => setSize({ w: element.clientWidth, h: element.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [error]);

  // The shadow root, made once, whose link clicks never navigate.
  useLayoutEffect(() => {
    const element = host.current;
    if (!element) return;
    const root = element.shadowRoot ?? element.attachShadow({ mode: "open" });
    root.addEventListener("click", onLinkClick);
    root.addEventListener("auxclick", onLinkClick);
    return () => {
      root.removeEventListener("click", onLinkClick);
      root.removeEventListener("auxclick", onLinkClick);
    };
  }, [error]);

  // A new deck replaces what the shadow root held.
  useLayoutEffect(() => {
    const root = host.current?.shadowRoot;
    if (!deck || !root) return;
    const style = document.createElement("style");
    style.textContent = SLIDE_STYLES;
    const list = document.createElement("div");
    list.className = "slides-deck";
    const made: HTMLElement[] = [];
    const notesWraps: HTMLElement[] = [];
    deck.slides.forEach((slide, i) => {
      const frame = document.createElement("section");
      frame.className = "slides-frame";
      frame.setAttribute("aria-label", slide.title || `Slide ${i + 1}`);
      list.append(frame);
      made.push(frame);
      if (slide.notes) {
        const wrap = document.createElement("div");
        wrap.className = "slides-notes-wrap";
        wrap.append(slide.notes);
        list.append(wrap);
        notesWraps.push(wrap);
      }
    });
    root.replaceChildren(style, list);
    frames.current = made;
    wraps.current = notesWraps;
    // Slides go into their frames a few at a time, nearest to the current
    // one first, so a big deck never costs the window one long frame.
    const first = latest.current.current;
    const order = made.map((_, i) => i).sort((a, b) => Math.abs(a - first) - Math.abs(b - first) || a - b);
    let next = 0;
    let pending = 0;
    const attach = () => {
      for (const stop = next + SLIDES_PER_FRAME; next < stop && next < order.length; next++) {
        const i = order[next]!;
        made[i]!.append(deck.slides[i]!.el);
      }
      if (next < order.length) pending = requestAnimationFrame(attach);
    };
    attach();
    const frame = requestAnimationFrame(() => reveal(latest.current.current, "auto"));
    return () => {
      cancelAnimationFrame(frame);
      cancelAnimationFrame(pending);
    };
  }, [deck, reveal]);

  useLayoutEffect(() => {
    for (const wrap of wraps.current) wrap.hidden = !notes;
  }, [deck, notes]);

  useLayoutEffect(() => {
    const many = frames.current.length > 1;
    frames.current.forEach((frame, i) => frame.setAttribute("aria-current", String(many && i === current)));
  }, [deck, current]);

  // A new scale keeps the current slide in the middle.
  useLayoutEffect(() => {
    if (deck) reveal(latest.current.current, "auto");
  }, [scale, deck, reveal]);

  const onScroll = useCallback(() => {
    const found = nearest();
    if (heading.current !== null) {
      if (found === heading.current) heading.current = null;
      return;
    }
    if (found >= 0 && found !== latest.current.stored) setStored(found);
  }, [nearest, setStored]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isActive() || fromEditable(event.target)) return;
      const target = keyTarget(event, latest.current.current, latest.current.count);
      if (target === null) return;
      event.preventDefault();
      goTo(target);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [goTo, isActive]);

  if (error !== null) return <FailureView message={error} />;

  const outline: Outline<number> | null = deck && {
    items: deck.slides.map((slide, i) => ({ title: slide.title || `Slide ${i + 1}`, depth: 0, page: i, target: i })),
    current,
    go: (entry) => goTo(entry.target),
  };
  const hasNotes = !!deck && deck.slides.some((slide) => slide.notes);
  const style = {
    "--slides-scale": scale,
    "--slides-w": `${slideW}px`,
    "--slides-h": `${slideH}px`,
  } as CSSProperties;

  return (
    <>
      <ViewerToolbar>
        <ContentsMenu outline={outline} />
        <IconButton
          label="Previous slide"
          icon={ChevronLeft}
          disabled={!deck || current <= 0}
          onClick={() => goTo(current - 1)}
        />
        <span className="slides-count" aria-live="polite">
          {counterText(current, deck ? count : null)}
        </span>
        <IconButton
          label="Next slide"
          icon={ChevronRight}
          disabled={!deck || current >= count - 1}
          onClick={() => goTo(current + 1)}
        />
        <IconButton
          label={notes ? "Hide speaker notes" : "Show speaker notes"}
          icon={StickyNote}
          className="slides-notes-toggle"
          aria-pressed={notes}
          disabled={!hasNotes}
          onClick={() => setNotes((shown) => !shown)}
        />
      </ViewerToolbar>
      <div
        ref={view}
        className="slides-view"
        style={style}
        onScroll={onScroll}
        onWheel={letGo}
        onTouchStart={letGo}
        onPointerDown={letGo}
      >
        {!deck && (
          <div className="viewer-message">
            <Busy text={progress ? `Loading slide ${progress[0]} of ${progress[1]}` : "Loading"} />
          </div>
        )}
        <div ref={host} className="slides-host" hidden={!deck} />
      </div>
    </>
  );
}
