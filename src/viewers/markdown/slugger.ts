// Heading identifiers, unique within one rendering.

/** The bare slug of a heading's source text; "section" when nothing is left. */
export function slugify(source: string): string {
  const slug = source
    .toLowerCase()
    .trim()
    .replace(/<[^>]*>/g, "")
    .replace(/[^\p{L}\p{N}\s_-]/gu, "")
    .replace(/\s/g, "-");
  return slug || "section";
}

/**
 * A fresh slug maker: repeated slugs get "-1", "-2", … and a suffixed slug
 * never repeats one handed out before (so "a", "a", "a-1" stay distinct).
 */
export function createSlugger(): (source: string) => string {
  const counts = new Map<string, number>();
  const used = new Set<string>();
  return (source) => {
    const base = slugify(source);
    let n = counts.get(base) ?? 0;
    let slug = n === 0 ? base : `${base}-${n}`;
    while (used.has(slug)) slug = `${base}-${++n}`;
    counts.set(base, n + 1);
    used.add(slug);
    return slug;
  };
}
