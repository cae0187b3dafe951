import { currentWindow, inApp } from "../platform";
import { readStored } from "./storage";

export const STYLES = [
  { id: "mac", label: "macOS" },
  { id: "windows", label: "Windows" },
  { id: "gnome", label: "GNOME" },
] as const;

export const SCHEMES = [
  { id: "system", label: "Auto" },
  { id: "light", label: "Light" },
  { id: "dim", label: "Dim" },
  { id: "dark", label: "Dark" },
] as const;

export const ACCENTS = [
  { id: "coral", label: "Coral", swatch: "#c2533b" },
  { id: "blue", label: "Blue", swatch: "#0a64d6" },
  { id: "purple", label: "Purple", swatch: "#7d3cc8" },
  { id: "pink", label: "Pink", swatch: "#c2366e" },
  { id: "red", label: "Red", swatch: "#d12f2f" },
  { id: "orange", label: "Orange", swatch: "#b85a00" },
  { id: "green", label: "Green", swatch: "#1f8a3b" },
  { id: "graphite", label: "Graphite", swatch: "#6e6e73" },
] as const;

export type StyleId = (typeof STYLES)[number]["id"];
export type SchemeId = (typeof SCHEMES)[number]["id"];
export type AccentId = (typeof ACCENTS)[number]["id"];
export type ResolvedScheme = Exclude<SchemeId, "system">;

export interface Appearance {
  style: StyleId;
  scheme: SchemeId;
  accent: AccentId;
}

/** The document element's attributes for one appearance. */
export interface AppearanceAttributes {
  "data-style": string;
  "data-accent": string;
  "data-scheme": ResolvedScheme;
  "data-theme": "light" | "dark";
}

export const DARK_QUERY = "(prefers-color-scheme: dark)";

const has = (list: readonly { id: string }[], v: unknown) =>
  list.some((x) => x.id === v);

export function isAppearance(v: unknown): v is Appearance {
  if (typeof v !== "object" || v === null || Array.isArray(v)) return false;
  const r = v as Record<string, unknown>;
  return (
    has(STYLES, r.style) && has(SCHEMES, r.scheme) && has(ACCENTS, r.accent)
  );
}

/** The look that matches the system the user agent names. */
export function platformStyle(userAgent: string): StyleId {
  if (userAgent.includes("Mac")) return "mac";
  if (userAgent.includes("Windows")) return "windows";
  return "gnome";
}

export function defaultAppearance(
  userAgent: string = navigator.userAgent,
): Appearance {
  return { style: platformStyle(userAgent), scheme: "system", accent: "coral" };
}

export function readAppearance(): Appearance {
  return readStored("appearance", defaultAppearance(), isAppearance);
}

export function systemPrefersDark(): boolean {
  try {
    return matchMedia(DARK_QUERY).matches;
  } catch {
    return false;
  }
}

export function resolveScheme(
  scheme: SchemeId,
  prefersDark: boolean,
): ResolvedScheme {
  if (scheme !== "system") return scheme;
  return prefersDark ? "dark" : "light";
}

export function appearanceAttributes(
  a: Appearance,
  prefersDark: boolean,
): AppearanceAttributes {
  const scheme = resolveScheme(a.scheme, prefersDark);
  return {
    "data-style": a.style,
    "data-accent": a.accent,
    "data-scheme": scheme,
    "data-theme": scheme === "light" ? "light" : "dark",
  };
}

/**
 * Applies an appearance to the page and, inside the desktop shell, to the
 * native window ("system" lets the window follow the system).
 */
export function applyAppearance(
  a: Appearance,
  prefersDark: boolean = systemPrefersDark(),
): void {
  const attrs = appearanceAttributes(a, prefersDark);
  const root = document.documentElement;
  for (const [name, value] of Object.entries(attrs)) {
    root.setAttribute(name, value);
  }
  if (!inApp) return;
  const native =
    a.scheme === "system" ? null : attrs["data-scheme"] === "light" ? "light" : "dark";
  currentWindow.setTheme(native).catch((err: unknown) => {
    console.error("Could not set the window theme:", err);
  });
}
