// Rows of the sidebar are drawn at once; their context menus, with the menu
// library, load on the first right-click. That right-click opens its menu as
// soon as the menus are in.
import { Suspense, cloneElement, lazy, useEffect, useRef, useSyncExternalStore } from "react";
import type { MouseEvent, ReactElement, RefObject } from "react";

const loadMenus = () => import("./contextMenus");

export const DocRowMenu = lazy(() => loadMenus().then((m) => ({ default: m.DocRowMenu })));
export const GroupMenu = lazy(() => loadMenus().then((m) => ({ default: m.GroupMenu })));

// Once any row asks, every row renders with its menu.
let wanted = false;
const listeners = new Set<() => void>();
const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => void listeners.delete(listener);
};
const isWanted = () => wanted;
function want(): void {
  if (wanted) return;
  wanted = true;
  for (const listener of listeners) listener();
}

interface Point {
  x: number;
  y: number;
}

type Trigger = ReactElement<{
  onContextMenu?: (e: MouseEvent) => void;
  ref?: RefObject<HTMLElement | null>;
}>;

/**
 * `trigger` on its own until the menus are wanted, then as `menu` renders it
 * (around the trigger it is given).
 */
export function MenuSlot({ trigger, menu }: { trigger: Trigger; menu: (trigger: Trigger) => ReactElement }) {
  const on = useSyncExternalStore(subscribe, isWanted, isWanted);
  const pending = useRef<Point | null>(null);
  const element = useRef<HTMLElement | null>(null);
  const asking = cloneElement(trigger, {
    onContextMenu: (e: MouseEvent) => {
      e.preventDefault();
      pending.current = { x: e.clientX, y: e.clientY };
      want();
    },
  });
  if (!on) return asking;
  return (
    <Suspense fallback={asking}>
      {menu(cloneElement(trigger, { ref: element }))}
      <Replay pending={pending} element={element} />
    </Suspense>
  );
}

/** Gives the menu, once drawn, the right-click that asked for it. */
function Replay({ pending, element }: { pending: RefObject<Point | null>; element: RefObject<HTMLElement | null> }) {
  useEffect(() => {
    const at = pending.current;
    pending.current = null;
    if (!at || !element.current) return;
    element.current.dispatchEvent(
      new globalThis.MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: at.x, clientY: at.y }),
    );
  }, [pending, element]);
  return null;
}
