// Release notes: the note record, the release page address and the cleaner
// that makes a note's HTML safe to show.

export interface ReleaseNote {
  version: string;
  title: string;
  date: string;
  html: string;
}

const ALLOWED = new Set([
  "P", "H2", "H3", "H4", "UL", "OL", "LI", "STRONG", "B", "EM", "I", "A", "IMG",
  "BR", "CODE", "BLOCKQUOTE", "FIGURE", "FIGCAPTION",
]);
const DROPPED = new Set([
  "SVG", "SCRIPT", "STYLE", "IFRAME", "OBJECT", "VIDEO", "AUDIO", "FORM", "INPUT", "BUTTON",
]);

/** The notes' page for a version on the web site. */
export function releasePageUrl(siteBase: string, version: string): string {
  const parts = version.split(".");
  while (parts.length === 2) parts.push("0");
  const joined = parts.join(".");
  if (/^\d+\.\d+\.\d+$/.test(joined)) return `${siteBase}/docs/releases/${parts.join("-")}/`;
  return `${siteBase}/docs/releases/latest/`;
}

/** An https address resolved against the site, or null. */
export function safeAddress(value: string | null, siteBase: string): string | null {
  try {
    const url = new URL(value ?? "", siteBase + "/");
    return url.protocol === "https:" ? url.href : null;
  } catch {
    return null;
  }
}

function clean(parent: Element, siteBase: string): void {
  for (const child of [...parent.children]) {
    const tag = child.tagName.toUpperCase();
    if (DROPPED.has(tag)) {
      child.remove();
      continue;
    }
    clean(child, siteBase);
    if (!ALLOWED.has(tag)) {
      child.replaceWith(...child.childNodes);
      continue;
    }
    const href = tag === "A" ? safeAddress(child.getAttribute("href"), siteBase) : null;
    const src = tag === "IMG" ? safeAddress(child.getAttribute("src"), siteBase) : null;
    const alt = child.getAttribute("alt");
    for (const name of child.getAttributeNames()) child.removeAttribute(name);
    if (tag === "A") {
      if (href) child.setAttribute("href", href);
    } else if (tag === "IMG") {
      if (!src) {
        child.remove();
        continue;
      }
      child.setAttribute("src", src);
      child.setAttribute("alt", alt ?? "");
    }
  }
}

/** The note's HTML with only the allowed elements and safe addresses. */
export function cleanNoteHtml(html: string, siteBase: string): string {
  const doc = new DOMParser().parseFromString(`<div>${html}</div>`, "text/html");
  const wrapper = doc.body.firstElementChild;
  if (!wrapper) return "";
  clean(wrapper, siteBase);
  return wrapper.innerHTML;
}

/** "2 June 2026" in the reader's locale, or null for a date that does not parse. */
export function noteDate(text: string): string | null {
  const ms = Date.parse(text);
  if (Number.isNaN(ms)) return null;
  return new Date(ms).toLocaleDateString(undefined, {
    day: "numeric",
    month: "long",
    year: "numeric",
  });
}
