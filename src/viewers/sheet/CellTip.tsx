import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import type { PointerEvent as ReactPointerEvent } from "react";

/** How long the pointer rests on a cell before its tooltip shows. */
export const TIP_DELAY_MS = 500;
/** Longer texts are cut, so that one tooltip cannot hold the window for its layout. */
const TIP_CHARS = 4000;

interface Tip {
  text: string;
  x: number;
  y: number;
}

/**
 * A cell's full text as a tooltip of the grid's own: it shows once the
 * pointer rests on a cell, and goes as soon as that cell goes or moves away
 * (the grid scrolls, resizes or is laid out again, the pointer leaves or
 * presses, a key is pressed) and with the grid itself. Unlike the web view's
 * own tooltips, nothing of it stays over the next document.
 */
export function useCellTip(scroller: React.RefObject<HTMLElement | null>) {
  const [tip, setTip] = useState<Tip | null>(null);
  const hovered = useRef<Element | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const hide = useCallback(() => {
    hovered.current = null;
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
    setTip(null);
  }, []);

  useEffect(() => hide, [hide]);

  const onPointerMove = useCallback(
    (event: ReactPointerEvent) => {
      const target = event.target instanceof Element ? event.target.closest(".sheet-cell") : null;
      const cell = target && scroller.current?.contains(target) ? target : null;
      if (cell === hovered.current) return;
      hide();
      hovered.current = cell;
      const text = cell?.textContent ?? "";
      if (!cell || text === "") return;
      const x = event.clientX ?? 0;
      const y = event.clientY ?? 0;
      timer.current = setTimeout(() => {
        timer.current = null;
        if (hovered.current !== cell || !cell.isConnected) return;
        setTip({ text: text.length > TIP_CHARS ? `${text.slice(0, TIP_CHARS)}…` : text, x, y });
      }, TIP_DELAY_MS);
    },
    [hide, scroller],
  );

  return { tip, hide, onPointerMove };
}

/** Below and right of the pointer, kept inside the window. */
export function CellTipBox({ tip }: { tip: Tip }) {
  const box = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    const { width, height } = el.getBoundingClientRect();
    const left = Math.max(4, Math.min(tip.x + 8, window.innerWidth - width - 4));
    const below = tip.y + 20;
    const top = below + height > window.innerHeight - 4 ? Math.max(4, tip.y - height - 8) : below;
    el.style.left = `${left}px`;
    el.style.top = `${top}px`;
  }, [tip]);
  return (
    <div ref={box} className="sheet-tip" role="tooltip" style={{ left: tip.x + 8, top: tip.y + 20 }}>
      {tip.text}
    </div>
  );
}
