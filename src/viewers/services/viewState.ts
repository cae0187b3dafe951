import { useCallback, useReducer, useRef } from "react";

// Per-document view state of this window: "<path>\n<key>" -> value. Lives in
// memory only; closing a document clears its keys.
const store = new Map<string, unknown>();
// How often each path was closed. A setter remembers the count it was made
// under, so a viewer that saves on its way out after the close (an unmount
// effect, a pending timer) cannot bring the old state back.
const closings = new Map<string, number>();

const keyOf = (path: string, name: string) => `${path}\n${name}`;

export type SetViewState<T> = (next: T | ((previous: T) => T)) => void;

/** A value kept for this document while it stays open. */
export function useViewState<T>(
  doc: { path: string },
  name: string,
  first: T,
): [T, SetViewState<T>] {
  const key = keyOf(doc.path, name);
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const value = store.has(key) ? (store.get(key) as T) : first;
  const made = useRef<{ key: string; closings: number } | null>(null);
  if (made.current?.key !== key) made.current = { key, closings: closings.get(doc.path) ?? 0 };
  const { closings: madeUnder } = made.current;
  const path = doc.path;

  const set = useCallback<SetViewState<T>>(
    (next) => {
      if ((closings.get(path) ?? 0) !== madeUnder) return;
      const previous = store.has(key) ? (store.get(key) as T) : first;
      store.set(key, typeof next === "function" ? (next as (p: T) => T)(previous) : next);
      redraw();
    },
    // `first` only matters until the first set
    [key, path, madeUnder],
  );
  return [value, set];
}

/**
 * Forgets everything kept for the document, so reopening starts fresh; saves
 * from views of it made before this call are ignored from now on.
 */
export function clearViewState(path: string): void {
  closings.set(path, (closings.get(path) ?? 0) + 1);
  const prefix = `${path}\n`;
  for (const key of [...store.keys()]) {
    if (key.startsWith(prefix)) store.delete(key);
  }
}
