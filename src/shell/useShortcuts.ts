import { useEffect, useRef } from "react";

export interface ShortcutActions {
  /** Missing in windows that cannot open documents themselves. */
  open?: () => void;
  zoom: (how: 1 | -1 | "actual") => void;
  /** Answers false when the key is not handled (no documents open). */
  split?: () => boolean;
  commands?: () => void;
}

/** The action for a key pressed with Ctrl or Cmd (without Alt), if any. */
export function shortcutFor(key: string, actions: ShortcutActions): (() => boolean) | null {
  const done = (run: (() => void) | undefined) =>
    run
      ? () => {
          run();
          return true;
        }
      : null;
  switch (key.toLowerCase()) {
    case "o":
      return done(actions.open);
    case "=":
    case "+":
      return done(() => actions.zoom(1));
    case "-":
      return done(() => actions.zoom(-1));
    case "0":
      return done(() => actions.zoom("actual"));
    case "\\":
      return actions.split ?? null;
    case "k":
      return done(actions.commands);
    default:
      return null;
  }
}

/** Window shortcuts; a handled key's default action is prevented. */
export function useShortcuts(actions: ShortcutActions): void {
  const latest = useRef(actions);
  latest.current = actions;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!(e.ctrlKey || e.metaKey) || e.altKey) return;
      const run = shortcutFor(e.key, latest.current);
      if (run && run()) e.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
