// Adjusts the parser's sanitised markup to how the slides are drawn.

const FALLBACK_FONTS = 'Carlito, "Helvetica Neue", Arial, sans-serif';
const GENERIC = /sans-serif|serif|monospace/i;

function points(value: string): number | null {
  const match = /^\s*(-?[\d.]+)\s*(pt|px)?\s*$/i.exec(value);
  if (!match) return null;
  const n = Number(match[1]);
  if (!Number.isFinite(n)) return null;
  return match[2]?.toLowerCase() === "px" ? n * 0.75 : n;
}

function fixSpacing(style: CSSStyleDeclaration, property: "margin-top" | "margin-bottom"): void {
  const match = /^\s*(-?[\d.]+)em\s*$/i.exec(style.getPropertyValue(property));
  if (match) style.setProperty(property, `${Number(match[1]) / 100}em`);
}

function firstFontSize(el: HTMLElement): string {
  for (const d of Array.from(el.querySelectorAll<HTMLElement>("[style]"))) {
    if (d.style.fontSize) return d.style.fontSize;
  }
  return "";
}

/**
 * No-break spaces become spaces; spacing given in hundreds of em (the
 * parser writes a line's percentage as em) becomes em; font families get
 * fallbacks; a paragraph with a negative first-line indent outside a list
 * becomes a bullet paragraph with a hanging box of that width.
 */
export function adjustFragment<T extends DocumentFragment | Element>(root: T): T {
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.nodeValue?.includes("\u00a0")) node.nodeValue = node.nodeValue.replace(/\u00a0/g, " ");
  }
  for (const el of Array.from(root.querySelectorAll<HTMLElement>("[style]"))) {
    const style = el.style;
    fixSpacing(style, "margin-top");
    fixSpacing(style, "margin-bottom");
    const family = style.fontFamily;
    if (family && !GENERIC.test(family)) style.fontFamily = `${family}, ${FALLBACK_FONTS}`;
    if (el.localName === "p" && !el.closest("li")) {
      const indent = points(style.textIndent);
      if (indent !== null && indent < 0) {
        el.classList.add("slide-bullet");
        style.setProperty("--slide-hang", `${-indent}pt`);
        if (!style.fontSize) {
          const size = firstFontSize(el);
          if (size) style.fontSize = size;
        }
      }
    }
  }
  return root;
}
