import { useCallback, useReducer } from "react";

// Per-document view state of this window: "<path>\n<key>" -> value. Lives in
// memory only; closing a document clears its keys.
const store = new Map<string, unknown>();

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

  const set = useCallback<SetViewState<T>>(
    (next) => {
      const previous = store.has(key) ? (store.get(key) as T) : first;
      store.set(key, typeof next === "function" ? (next as (p: T) => T)(previous) : next);
      redraw();
    },
    // `first` only matters until the first set
    [key],
  );
  return [value, set];
}

/** Forgets everything kept for the document, so reopening starts fresh. */
export function clearViewState(path: string): void {
  const prefix = `${path}\n`;
  for (const key of [...store.keys()]) {
    if (key.startsWith(prefix)) store.delete(key);
  }
}
