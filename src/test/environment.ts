// Helpers for tests that change what the page sees of its surroundings.
import { vi } from "vitest";

export const USER_AGENTS = {
  windows:
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 Safari/537.36 Edg/131.0.0.0",
  mac: "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)",
  linux:
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15",
} as const;

/** Makes navigator.userAgent read `ua` until the returned call. */
export function setUserAgent(ua: string): () => void {
  Object.defineProperty(navigator, "userAgent", { value: ua, configurable: true });
  return () => {
    delete (navigator as { userAgent?: string }).userAgent;
  };
}

/** A dark-scheme media query whose answer the test controls. */
export function fakeColorScheme(dark: boolean) {
  const listeners = new Set<(e: MediaQueryListEvent) => void>();
  const query = {
    get matches() {
      return dark;
    },
    media: "(prefers-color-scheme: dark)",
    addEventListener: (_: string, l: (e: MediaQueryListEvent) => void) =>
      listeners.add(l),
    removeEventListener: (_: string, l: (e: MediaQueryListEvent) => void) =>
      listeners.delete(l),
  };
  vi.stubGlobal("matchMedia", (media: string) =>
    media === query.media ? query : { ...query, matches: false },
  );
  return {
    /** Switches the system's scheme and tells the listeners. */
    set(next: boolean) {
      dark = next;
      for (const l of [...listeners]) l({ matches: dark } as MediaQueryListEvent);
    },
    listeners: () => listeners.size,
  };
}

/** Replaces local storage with one whose every call throws. */
export function breakStorage(): void {
  const fail = () => {
    throw new DOMException("denied", "SecurityError");
  };
  vi.stubGlobal("localStorage", {
    getItem: fail,
    setItem: fail,
    removeItem: fail,
    key: fail,
    clear: fail,
    get length(): number {
      return fail();
    },
  });
}
