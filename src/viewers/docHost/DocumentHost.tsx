import { useEffect, useLayoutEffect, useRef, useState } from "react";
import type { CSSProperties } from "react";

import { errorText, openUrl } from "../../platform";
import { countLabel } from "../services/countLabel";
import { useStatistics } from "../services/contexts";
import { dirname } from "../services/paths";
import { useByteLoader } from "../services/loaders";
import { useTextCounts } from "../services/useTextCounts";
import { FailureView, LoadingView } from "../services/ViewerMessages";
import { useViewState } from "../services/viewState";
import type { ViewerProps } from "../types";
import { pageLinkAction } from "./documentLinks";
import { sanitizePagesInPieces } from "./documentSanitizer";
import { interfaceFontNames, isFontFaceText, parseFontFaces, registerFontFaces } from "./fontFaces";
import type { FontFaceSpec } from "./fontFaces";
import { nextTask } from "../services/nextTask";
import "./docHost.css";

/** Turns a document's bytes into page nodes (style elements and pages). */
export type PageBuilder = (bytes: ArrayBuffer) => Promise<Node[]>;

export interface DocumentHostProps extends ViewerProps {
  build: PageBuilder;
  /** Style rules placed after the base rules inside the shadow root. */
  extraRules?: string;
}

const BASE_RULES = `
:host { all: initial; display: block; color: black; font: 10pt "Times New Roman", Times, serif; }
.docx-wrapper { box-sizing: border-box; background: none; display: flex; flex-flow: column; align-items: flex-start; width: max-content; min-width: 100%; padding: 24px; }
.docx-wrapper>section.docx { box-shadow: var(--word-shadow); margin: 0 auto 24px; content-visibility: auto; contain-intrinsic-size: auto 21cm auto 29.7cm; }
.page-block { display: flow-root; content-visibility: auto; contain-intrinsic-size: auto 0px auto 3000px; }
.docx-wrapper>section.docx:last-child { margin-bottom: 0; }
a[href] { cursor: pointer; }
`;

type HostState = { state: "loading" } | { state: "ready" } | { state: "error"; message: string };

// Top-level nodes given to the page in one go; the rest follow a task later.
const NODES_PER_TURN = 40;


/** Takes the font faces out of the container; interface names are dropped. */
function takeFontFaces(container: HTMLElement): FontFaceSpec[] {
  const names = interfaceFontNames();
  const faces: FontFaceSpec[] = [];
  for (const style of [...container.querySelectorAll("style")]) {
    const text = style.textContent ?? "";
    if (!isFontFaceText(text)) continue;
    style.remove();
    faces.push(...parseFontFaces(text, names));
  }
  return faces;
}

function pageText(root: ShadowRoot): string {
  const parts: string[] = [];
  for (const node of root.childNodes) {
    if (node.nodeName === "STYLE") continue;
    parts.push(node.textContent ?? "");
  }
  return parts.join(" ");
}

/**
 * The view shared by the Word, OpenDocument text and Rich Text viewers:
 * pages built from the document's bytes, sanitised, inside a shadow root.
 */
export function DocumentHost({ doc, zoom, onOpenPath, build, extraRules = "" }: DocumentHostProps) {
  const load = useByteLoader(doc);
  const [state, setState] = useState<HostState>({ state: "loading" });
  const [text, setText] = useState<string | null>(null);
  const counts = useTextCounts(text);
  useStatistics(doc, counts ? [countLabel(counts.words, "word")] : []);
  const [storedScroll, setStoredScroll] = useViewState(doc, "scroll", 0);

  const desk = useRef<HTMLDivElement>(null);
  const pages = useRef<HTMLDivElement>(null);
  const remembered = useRef(storedScroll);
  const zoomRef = useRef(zoom);
  const saveScroll = useRef(setStoredScroll);
  saveScroll.current = setStoredScroll;
  const openPath = useRef(onOpenPath);
  openPath.current = onOpenPath;
  // Removes the fonts of the content shown now.
  const shownFonts = useRef<() => void>(() => {});
  useEffect(() => () => shownFonts.current(), []);

  // Build and show the pages for each load.
  useEffect(() => {
    if (load.state === "loading") return;
    if (load.state === "error") {
      setState({ state: "error", message: load.message });
      return;
    }
    let current = true;
    void (async () => {
      let nodes: Node[];
      try {
        nodes = await build(load.value);
      } catch (reason) {
        if (current) setState({ state: "error", message: `This document could not be shown. ${errorText(reason)}` });
        return;
      }
      if (!current) return;
      const container = document.createElement("div");
      container.append(...nodes);
      await sanitizePagesInPieces(container, nextTask);
      const host = pages.current;
      if (!current || !host) return;
      const root = host.shadowRoot ?? host.attachShadow({ mode: "open" });
      const dropOld = shownFonts.current;
      shownFonts.current = registerFontFaces(takeFontFaces(container));
      dropOld();

      const rules = document.createElement("style");
      rules.textContent = BASE_RULES + extraRules;
      const children = [...container.childNodes];
      root.replaceChildren(...children.slice(0, NODES_PER_TURN), rules);
      setState({ state: "ready" });
      for (let i = NODES_PER_TURN; i < children.length; i += NODES_PER_TURN) {
        await nextTask();
        if (!current) return;
        rules.before(...children.slice(i, i + NODES_PER_TURN));
      }
      setText(pageText(root));
      requestAnimationFrame(() => {
        if (current && desk.current) desk.current.scrollTop = remembered.current * zoomRef.current;
      });
    })();
    return () => {
      current = false;
    };
  }, [load, build, extraRules]);

  // Links inside the pages.
  const ready = state.state === "ready";
  useEffect(() => {
    const root = pages.current?.shadowRoot;
    if (!ready || !root) return;
    const onClick = (event: Event) => {
      const mouse = event as MouseEvent;
      const target = mouse.target;
      if (!(target instanceof Element)) return;
      const anchor = target.closest("a");
      if (!anchor) return;
      mouse.preventDefault();
      if (mouse.type === "auxclick" || mouse.button !== 0) return;
      const action = pageLinkAction(anchor.getAttribute("href") ?? "", dirname(doc.path));
      switch (action.kind) {
        case "anchor":
          root.getElementById(action.id)?.scrollIntoView();
          break;
        case "external":
          openUrl(action.url).catch((e: unknown) => console.warn("Could not open the link", e));
          break;
        case "document":
          openPath.current(action.path);
          break;
        case "none":
          break;
      }
    };
    root.addEventListener("click", onClick);
    root.addEventListener("auxclick", onClick);
    return () => {
      root.removeEventListener("click", onClick);
      root.removeEventListener("auxclick", onClick);
    };
  }, [ready, doc.path]);

  // Scroll place, in unzoomed pixels.
  useEffect(() => {
    const el = desk.current;
    if (!el) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const onScroll = () => {
      remembered.current = el.scrollTop / zoomRef.current;
      clearTimeout(timer);
      timer = setTimeout(() => {
        timer = undefined;
        saveScroll.current(remembered.current);
      }, 200);
    };
    el.addEventListener("scroll", onScroll, { passive: true });
    return () => {
      el.removeEventListener("scroll", onScroll);
      if (timer !== undefined) {
        clearTimeout(timer);
        saveScroll.current(remembered.current);
      }
    };
  }, []);

  useLayoutEffect(() => {
    if (zoomRef.current === zoom) return;
    zoomRef.current = zoom;
    if (desk.current) desk.current.scrollTop = remembered.current * zoom;
  }, [zoom]);

  return (
    <div ref={desk} className="word-desk" style={{ "--word-zoom": zoom } as CSSProperties}>
      {state.state === "loading" && <LoadingView />}
      {state.state === "error" && <FailureView message={state.message} />}
      <div ref={pages} className="word-pages" hidden={state.state !== "ready"} />
    </div>
  );
}
