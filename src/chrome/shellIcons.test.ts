import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";

// The shell draws every glyph through `Icon`, whose stroke keeps its width at
// any size; a glyph of the icon set drawn as an element of its own does not.
const ROOTS = ["src/chrome", "src/shell", "src/components"];

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sources(path);
    return entry.name.endsWith(".tsx") && !entry.name.includes(".test.") ? [path] : [];
  });
}

/** Glyphs imported from the icon set and drawn as elements. */
function directGlyphs(text: string): string[] {
  const imported = [...text.matchAll(/import\s*\{([^}]*)\}\s*from\s*"lucide-react"/g)]
    .flatMap((m) => m[1]!.split(","))
    .map((name) => name.trim().replace(/^type\s+/, ""))
    .filter(Boolean);
  // A local alias for one of them (`const Chevron = open ? A : B`) counts too.
  const aliases = [...text.matchAll(/const\s+([A-Z]\w*)\s*=\s*([^;]+);/g)]
    .filter((m) => imported.some((name) => new RegExp(`\\b${name}\\b`).test(m[2]!)))
    .map((m) => m[1]!);
  return [...imported, ...aliases].filter((name) => new RegExp(`<${name}[\\s/>]`).test(text));
}

describe("shell icons", () => {
  it.each(ROOTS.flatMap(sources).filter((path) => !path.endsWith("Icon.tsx")))("%s draws glyphs through Icon", (path) => {
    expect(directGlyphs(readFileSync(path, "utf8"))).toEqual([]);
  });
});
