// The window's one appearance state, shared by every component that asks
// for it (the views and the Appearance popover alike).
import { useSyncExternalStore } from "react";
import {
  DARK_QUERY,
  applyAppearance,
  readAppearance,
  type Appearance,
} from "./appearance";
import { writeStored } from "./storage";

let current: Appearance | undefined;
const subscribers = new Set<() => void>();
let unfollow: (() => void) | undefined;

function snapshot(): Appearance {
  return (current ??= readAppearance());
}

/** Re-applies the appearance on every change of the system's scheme. */
function followSystem(a: Appearance): void {
  if (a.scheme !== "system") {
    unfollow?.();
    unfollow = undefined;
    return;
  }
  if (unfollow) return;
  let query: MediaQueryList;
  try {
    query = matchMedia(DARK_QUERY);
  } catch {
    return;
  }
  const onChange = () => {
    if (current) applyAppearance(current, query.matches);
  };
  query.addEventListener("change", onChange);
  unfollow = () => query.removeEventListener("change", onChange);
}

function commit(a: Appearance): void {
  applyAppearance(a);
  writeStored("appearance", a);
  followSystem(a);
}

function subscribe(listener: () => void): () => void {
  if (subscribers.size === 0) commit(snapshot());
  subscribers.add(listener);
  return () => {
    subscribers.delete(listener);
    if (subscribers.size === 0) {
      unfollow?.();
      unfollow = undefined;
    }
  };
}

export function setAppearance(
  next: Appearance | ((prev: Appearance) => Appearance),
): void {
  const value = typeof next === "function" ? next(snapshot()) : next;
  if (value === current) return;
  current = value;
  commit(value);
  for (const listener of [...subscribers]) listener();
}

/** The window's appearance and its setter; applied and stored on change. */
export function useAppearance(): [Appearance, typeof setAppearance] {
  const value = useSyncExternalStore(subscribe, snapshot);
  return [value, setAppearance];
}

/** Forgets the state (tests start each case from storage). */
export function resetAppearanceState(): void {
  unfollow?.();
  unfollow = undefined;
  current = undefined;
  subscribers.clear();
}
