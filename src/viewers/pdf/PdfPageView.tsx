import { memo, useEffect, useRef, useState } from "react";
import type { CSSProperties } from "react";

import { type LinkBox, linkBoxes } from "./parse/navigation";
import { pixelRatio } from "./parse/sheetLayout";
import type { PDFPageProxy, RenderTask, TextLayer } from "./pdfDocument";
import type { RenderQueue } from "./renderQueue";
import type { OpenedPdf } from "./usePdfDocument";
import { nextFrame } from "../services/nextTask";

// Link boxes live as long as the engine's page object.
const linkCache = new WeakMap<PDFPageProxy, Promise<LinkBox[]>>();

function linksOf(page: PDFPageProxy): Promise<LinkBox[]> {
  let boxes = linkCache.get(page);
  if (!boxes) {
    const viewport = page.getViewport({ scale: 1 });
    boxes = page
      .getAnnotations({ intent: "display" })
      .then((annotations) => linkBoxes(annotations, (x, y) => viewport.convertToViewportPoint(x, y)));
    linkCache.set(page, boxes);
  }
  return boxes;
}

/** Frees a canvas's pixels at once instead of at the next collection. */
function emptyCanvas(canvas: HTMLCanvasElement): void {
  canvas.width = 0;
  canvas.height = 0;
}

const ownCanvas = (element: HTMLElement) => element.querySelector<HTMLCanvasElement>(":scope > canvas.pdf-canvas");

interface PdfPageViewProps {
  opened: OpenedPdf;
  index: number;
  scale: number;
  top: number;
  width: number;
  height: number;
  /** True while the page lies in the draw window. */
  draw: boolean;
  /** Draws pages one by one, nearest to the reader first. */
  queue: RenderQueue;
  /** How far the page lies from the reader's page. */
  distance: (index: number) => number;
  onLink: (box: LinkBox) => void;
}

/** One page of the column: its canvas, its text layer and its links. */
export const PdfPageView = memo(function PdfPageView({
  opened,
  index,
  scale,
  top,
  width,
  height,
  draw,
  queue,
  distance,
  onLink,
}: PdfPageViewProps) {
  const element = useRef<HTMLDivElement>(null);
  const drawn = useRef<{ document: unknown; scale: number } | null>(null);
  const [links, setLinks] = useState<LinkBox[]>([]);
  const { document: pdf, engine } = opened;

  useEffect(() => {
    if (!draw) return;
    if (drawn.current?.document === pdf && drawn.current.scale === scale) return;
    let wanted = true;
    let placed = false;
    let render: RenderTask | null = null;
    let text: TextLayer | null = null;
    const canvas = engine.pageCanvas();
    canvas.className = "pdf-canvas";

    const drawPage = async () => {
      const page = await pdf.getPage(index + 1);
      if (!wanted) return;
      const viewport = page.getViewport({ scale });
      const r = pixelRatio(window.devicePixelRatio, viewport.width, viewport.height);
      canvas.width = Math.floor(viewport.width * r);
      canvas.height = Math.floor(viewport.height * r);
      render = page.render({ canvas, viewport, transform: r === 1 ? undefined : [r, 0, 0, r, 0, 0] });
      engine.sliceByTasks(render);
      try {
        await render.promise;
      } catch (error) {
        emptyCanvas(canvas);
        if (wanted) console.error(`PDF page ${index + 1}:`, error);
        return;
      }
      const host = element.current;
      if (!wanted || !host) {
        emptyCanvas(canvas);
        return;
      }
      const older = ownCanvas(host);
      if (older) {
        host.replaceChild(canvas, older);
        emptyCanvas(older);
      } else {
        host.prepend(canvas);
      }
      placed = true;
      drawn.current = { document: pdf, scale };
      // The page shows before its text layer and the next page take the thread.
      await nextFrame(100);
      if (!wanted) return;

      const container = document.createElement("div");
      container.className = "pdf-text";
      const layer = new engine.TextLayer({ textContentSource: page.streamTextContent(), container, viewport });
      text = layer;
      layer
        .render()
        .then(() => {
          if (!wanted) return;
          const end = document.createElement("div");
          end.className = "endOfContent";
          container.append(end);
          host.querySelector(":scope > .pdf-text")?.remove();
          canvas.after(container);
        })
        .catch(() => {});

      linksOf(page).then(
        (boxes) => wanted && setLinks(boxes),
        () => {},
      );
    };
    const withdraw = queue.add(
      () => distance(index),
      () =>
        drawPage().catch((error: unknown) => {
          if (wanted) console.error(`PDF page ${index + 1}:`, error);
        }),
    );

    return () => {
      wanted = false;
      withdraw();
      render?.cancel();
      text?.cancel();
      if (!placed) emptyCanvas(canvas);
    };
  }, [draw, pdf, engine, scale, index, queue, distance]);

  useEffect(
    () => () => {
      const host = element.current;
      const canvas = host && ownCanvas(host);
      if (canvas) emptyCanvas(canvas);
    },
    [],
  );

  const style = {
    top,
    width,
    height,
    left: `calc(50% - ${width / 2}px)`,
    "--total-scale-factor": scale,
    "--scale-round-x": "1px",
    "--scale-round-y": "1px",
  } as CSSProperties;

  return (
    <div ref={element} className="pdf-page" data-page={index + 1} style={style}>
      {links.map((box, i) => (
        <a
          key={i}
          className="pdf-link"
          role="link"
          title={box.url}
          style={{ left: box.x * scale, top: box.y * scale, width: box.w * scale, height: box.h * scale }}
          onClick={(event) => {
            event.preventDefault();
            onLink(box);
          }}
        />
      ))}
    </div>
  );
});
