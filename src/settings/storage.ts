import { useEffect, useState } from "react";
import type { Dispatch, SetStateAction } from "react";

/** Every key the interface keeps in local storage begins with this. */
export const STORAGE_PREFIX = "quillfern.";

/** Accepts or refuses a parsed stored value. */
export type Check<T> = (value: unknown) => value is T;

/**
 * Reads "quillfern.<name>". A missing key, unreadable storage, text that is
 * not JSON, or a value that fails `check` all give the fallback.
 */
export function readStored<T>(name: string, fallback: T, check: Check<T>): T {
  try {
    const text = localStorage.getItem(STORAGE_PREFIX + name);
    if (text === null) return fallback;
    const value: unknown = JSON.parse(text);
    return check(value) ? value : fallback;
  } catch {
    return fallback;
  }
}

/** Stores the value's JSON text; a full or refused storage is ignored. */
export function writeStored(name: string, value: unknown): void {
  try {
    localStorage.setItem(STORAGE_PREFIX + name, JSON.stringify(value));
  } catch {
    // Settings are a convenience: losing one must not break the window.
  }
}

/** Removes every key that begins with "quillfern." + prefix. */
export function removeStored(prefix: string): void {
  try {
    const start = STORAGE_PREFIX + prefix;
    const doomed: string[] = [];
    for (let i = 0; i < localStorage.length; i++) {
      const key = localStorage.key(i);
      if (key?.startsWith(start)) doomed.push(key);
    }
    for (const key of doomed) localStorage.removeItem(key);
  } catch {
    // As for writes.
  }
}

/**
 * View state that starts from the stored value and is written back once
 * when the view starts and after every change.
 */
export function useStored<T>(
  name: string,
  fallback: T,
  check: Check<T>,
): [T, Dispatch<SetStateAction<T>>] {
  const [value, setValue] = useState(() => readStored(name, fallback, check));
  useEffect(() => writeStored(name, value), [name, value]);
  return [value, setValue];
}

// Shape checks shared by the settings of several views.
export const isBoolean = (v: unknown): v is boolean => typeof v === "boolean";
export const isString = (v: unknown): v is string => typeof v === "string";
export const isStringArray = (v: unknown): v is string[] =>
  Array.isArray(v) && v.every((x) => typeof x === "string");
