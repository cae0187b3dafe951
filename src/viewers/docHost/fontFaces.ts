// Fonts embedded in a document. Their style text is never put into the page:
// each @font-face rule is read here and registered through the FontFace API,
// so a crafted family name cannot add style rules to the interface.

export interface FontFaceSpec {
  family: string;
  /** A data: or blob: address of the font's bytes. */
  url: string;
  weight?: string;
  style?: string;
}

const FIXED_INTERFACE_FONTS = [
  "inter variable",
  "cantarell",
  "inter",
  "sf pro text",
  "sf pro",
  "segoe ui",
  "segoe ui variable text",
  "sf mono",
];

/** Splits a font-family list at commas and strips quotes and white space. */
export function familyNames(list: string): string[] {
  return list
    .split(",")
    .map((name) => name.trim().replace(/^(["'])(.*)\1$/, "$2").trim().toLowerCase())
    .filter(Boolean);
}

/** Lower-case names of the interface's own typefaces. */
export function interfaceFontNames(root: Element = document.documentElement): Set<string> {
  const names = new Set(FIXED_INTERFACE_FONTS);
  const style = getComputedStyle(root);
  for (const list of [
    style.fontFamily,
    style.getPropertyValue("--pico-font-family-sans-serif"),
    style.getPropertyValue("--pico-font-family-monospace"),
  ]) {
    for (const name of familyNames(list ?? "")) names.add(name);
  }
  return names;
}

/** True when a style text is a font face rule (leading white space allowed). */
export const isFontFaceText = (text: string): boolean => /^\s*@font-face/i.test(text);

// Addresses made only of these characters need no escaping inside url("...").
const SAFE_URL = /^(?:data:[a-z0-9.+/-]*(?:;[a-z0-9=.+-]+)*,[A-Za-z0-9+/=%._-]*|blob:[A-Za-z0-9:/._-]+)$/i;
const WEIGHT = /^(?:normal|bold|[1-9]00)$/i;
const STYLE = /^(?:normal|italic|oblique)$/i;

function unquote(value: string): string {
  return value.trim().replace(/^(["'])(.*)\1$/s, "$2").trim();
}

/** Splits declarations at semicolons outside quotes and parentheses. */
function splitDeclarations(body: string): string[] {
  const parts: string[] = [];
  let depth = 0;
  let quote = "";
  let start = 0;
  for (let i = 0; i < body.length; i++) {
    const c = body[i];
    if (quote) {
      if (c === "\\") i++;
      else if (c === quote) quote = "";
    } else if (c === '"' || c === "'") quote = c;
    else if (c === "(") depth++;
    else if (c === ")") depth = Math.max(0, depth - 1);
    else if (c === ";" && depth === 0) {
      parts.push(body.slice(start, i));
      start = i + 1;
    }
  }
  parts.push(body.slice(start));
  return parts;
}

function declarations(body: string): Map<string, string> {
  const map = new Map<string, string>();
  for (const part of splitDeclarations(body)) {
    const colon = part.indexOf(":");
    if (colon < 0) continue;
    const name = part.slice(0, colon).trim().toLowerCase();
    if (!map.has(name)) map.set(name, part.slice(colon + 1).trim());
  }
  return map;
}

/**
 * The font faces of a style text. Only rules whose source is a data: or
 * blob: address are kept; faces of an interface font name are dropped.
 */
export function parseFontFaces(text: string, interfaceNames: ReadonlySet<string>): FontFaceSpec[] {
  const faces: FontFaceSpec[] = [];
  const rule = /@font-face\s*\{([^}]*)\}/gi;
  for (let m = rule.exec(text); m; m = rule.exec(text)) {
    const decl = declarations(m[1]!);
    const family = unquote(decl.get("font-family") ?? "");
    if (!family || interfaceNames.has(family.toLowerCase())) continue;
    const src = /url\(\s*(["']?)([^"')]*)\1\s*\)/i.exec(decl.get("src") ?? "");
    const url = src?.[2]?.trim() ?? "";
    if (!SAFE_URL.test(url)) continue;
    const face: FontFaceSpec = { family, url };
    const weight = decl.get("font-weight");
    const style = decl.get("font-style");
    if (weight && WEIGHT.test(weight)) face.weight = weight.toLowerCase();
    if (style && STYLE.test(style)) face.style = style.toLowerCase();
    faces.push(face);
  }
  return faces;
}

/**
 * Registers the faces with the page's font set; the answer removes them
 * again. Faces that fail to load are dropped silently.
 */
export function registerFontFaces(specs: readonly FontFaceSpec[]): () => void {
  const fonts = typeof document !== "undefined" ? document.fonts : undefined;
  if (!fonts || typeof FontFace === "undefined" || specs.length === 0) return () => {};
  const added: FontFace[] = [];
  for (const spec of specs) {
    try {
      const face = new FontFace(spec.family, `url("${spec.url}")`, {
        weight: spec.weight ?? "normal",
        style: spec.style ?? "normal",
      });
      fonts.add(face);
      added.push(face);
      face.load().catch(() => fonts.delete(face));
    } catch (e) {
      console.warn("document font:", e);
    }
  }
  return () => {
    for (const face of added) fonts.delete(face);
  };
}
