// Contents entries from the headings of rendered markup.

export interface HeadingEntry {
  title: string;
  /** Nesting below the shallowest heading found. */
  depth: number;
  /** The heading's identifier. */
  target: string;
}

/** Entries for the headings that `selector` picks and that have an id. */
export function headingOutline(root: ParentNode, selector: string): HeadingEntry[] {
  const headings = Array.from(root.querySelectorAll(selector)).filter(
    (h) => /^H[1-6]$/.test(h.nodeName) && h.id !== "",
  );
  const level = (h: Element) => Number(h.nodeName[1]);
  const top = Math.min(...headings.map(level));
  return headings.map((h) => ({
    title: (h.textContent ?? "").trim(),
    depth: level(h) - top,
    target: h.id,
  }));
}
