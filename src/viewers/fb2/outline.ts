import type { OutlineEntry } from "../services/ContentsMenu";

/** The element with this id inside `root`, without looking at the rest of the window. */
export function findById(root: Element, id: string): Element | null {
  for (const el of root.querySelectorAll("[id]")) if (el.getAttribute("id") === id) return el;
  return null;
}

/** The headings of the bodies that are not notes, the shallowest at depth 0. */
export function headingOutline(root: Element): OutlineEntry<string>[] {
  const headings = [...root.querySelectorAll(".fb2-body:not(.fb2-notes) :is(h1, h2, h3, h4)")];
  if (headings.length === 0) return [];
  const level = (h: Element) => Number(h.tagName.slice(1));
  const top = Math.min(...headings.map(level));
  return headings.map((h, i) => ({
    title: h.textContent?.trim() || "Untitled",
    depth: level(h) - top,
    target: h.id,
    id: `${i}`,
  }));
}
