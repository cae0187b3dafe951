import { useEffect, useRef } from "react";

import { useActivePaneGetter } from "../services/contexts";

/** True while the user types into a text field or editable element. */
export function isTyping(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || typeof el.closest !== "function") return false;
  if (el.isContentEditable) return true;
  const field = el.closest("input, textarea, select, [contenteditable]");
  if (!field) return false;
  if (field instanceof HTMLInputElement) {
    return !["button", "checkbox", "radio", "range", "submit", "reset", "color", "file"].includes(field.type);
  }
  return true;
}

/**
 * Calls `handle` for keys pressed in the main window while the viewer's pane
 * is the active one, without Meta, Ctrl or Alt and not while typing. When
 * `handle` answers true the key's default is cancelled.
 */
export function usePaneKeys(handle: (event: KeyboardEvent) => boolean): void {
  const active = useActivePaneGetter();
  const latest = useRef(handle);
  latest.current = handle;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!active() || event.defaultPrevented) return;
      if (event.metaKey || event.ctrlKey || event.altKey || isTyping(event.target)) return;
      if (latest.current(event)) event.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [active]);
}
