// The start screen's shelves of file extensions (pure).

import { buildExtensionMap } from "../../viewers/registry";
import type { ExtensionClaims } from "../../viewers/registry";

interface ShelfSpec {
  label: string;
  /** Viewer ids; null takes every viewer that no other shelf names. */
  viewers: readonly string[];
  more?: true;
  shown: readonly string[];
}

const SHELF_SPECS: readonly ShelfSpec[] = [
  {
    label: "Documents",
    viewers: ["pdf", "word", "odt", "rtf", "sheet", "slides", "iwork", "ebook", "fb2", "comic"],
    shown: ["pdf", "docx", "xlsx", "pptx", "epub", "cbz"],
  },
  {
    label: "Pictures and media",
    viewers: ["image", "video", "audio", "model", "font"],
    shown: ["png", "jpg", "heic", "mp4", "mp3", "ttf"],
  },
  {
    label: "Text and code",
    viewers: ["markdown", "text", "code", "notebook", "data", "diagram"],
    shown: ["md", "txt", "json", "py", "ipynb", "sqlite"],
  },
  { label: "Archives, email and more", viewers: ["archive", "email"], more: true, shown: ["zip", "tar", "eml"] },
];

export interface Shelf {
  label: string;
  /** Shown first, in the table's order. */
  shown: string[];
  /** The shelf's other extensions, sorted. */
  rest: string[];
}

export interface Shelves {
  shelves: Shelf[];
  /** Whether some viewer claims the extension. */
  known: (ext: string) => boolean;
}

export function buildShelves(records: readonly ExtensionClaims[]): Shelves {
  const map = buildExtensionMap(records, () => {});
  const named = new Set(SHELF_SPECS.flatMap((s) => s.viewers));
  const shelves = SHELF_SPECS.map((spec) => {
    const holds = (id: string) => spec.viewers.includes(id) || (spec.more === true && !named.has(id));
    const all = [...map].filter(([, v]) => holds(v.id)).map(([ext]) => ext);
    const shown = spec.shown.filter((e) => all.includes(e));
    const rest = all.filter((e) => !shown.includes(e)).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
    return { label: spec.label, shown, rest };
  });
  return { shelves, known: (ext) => map.has(ext) };
}
