// Facts about the page fixed when the interface's script loads. Import this
// module before anything that may write to storage: the existing-user flag
// must see storage as the previous run left it.
import { inApp } from "../platform";
import { STORAGE_PREFIX } from "./storage";

export type Platform = "mac" | "windows" | "linux";

/** True when storage already held a "quillfern." key as the page loaded. */
export function hadStoredKeys(storage: () => Storage = () => localStorage): boolean {
  try {
    const s = storage();
    for (let i = 0; i < s.length; i++) {
      if (s.key(i)?.startsWith(STORAGE_PREFIX)) return true;
    }
    return false;
  } catch {
    return false;
  }
}

export function platformOf(userAgent: string): Platform {
  if (userAgent.includes("Mac")) return "mac";
  if (userAgent.includes("Windows")) return "windows";
  return "linux";
}

declare global {
  interface Window {
    __QUILLFERN_SPLIT_TITLE_BAR__?: unknown;
  }
}

export const existingUser = hadStoredKeys();
export { inApp };
export const splitTitleBar =
  typeof window !== "undefined" && window.__QUILLFERN_SPLIT_TITLE_BAR__ === true;
export const platform: Platform = platformOf(navigator.userAgent);
export const isMac = platform === "mac";
export const isWindows = platform === "windows";
/** Shortcut modifier as shown in labels: "⌘O" on macOS, else "Ctrl+O". */
export const modLabel = isMac ? "⌘" : "Ctrl+";
export const altLabel = isMac ? "⌥" : "Alt+";
