// The presentation's named styles, each resolved over its parents.

import { attr, descendants, firstChild } from "../../../formats/xml";
import { NS } from "./namespaces";

export type Properties = Readonly<Record<string, string>>;

export interface StyleSets {
  graphic: Properties;
  paragraph: Properties;
  text: Properties;
  page: Properties;
}

const SET_ELEMENTS: Record<keyof StyleSets, string> = {
  graphic: "graphic-properties",
  paragraph: "paragraph-properties",
  text: "text-properties",
  page: "drawing-page-properties",
};

const EMPTY: StyleSets = Object.freeze({ graphic: {}, paragraph: {}, text: {}, page: {} });

function propertiesOf(el: Element | null): Record<string, string> {
  const out: Record<string, string> = {};
  if (!el) return out;
  for (const a of Array.from(el.attributes)) out[a.localName] = a.value;
  return out;
}

export class StyleBook {
  private readonly styles = new Map<string, Element>();
  private readonly cache = new Map<string, StyleSets>();

  /** Adds every style:style of the documents, later documents winning. */
  constructor(documents: readonly (Document | null)[]) {
    for (const doc of documents) {
      if (!doc) continue;
      for (const el of descendants(doc, "style", NS.style)) {
        const family = attr(el, "family", NS.style) ?? "";
        const name = attr(el, "name", NS.style) ?? "";
        this.styles.set(`${family}/${name}`, el);
      }
    }
  }

  lookup(family: string, name: string | null | undefined): StyleSets {
    if (!name) return EMPTY;
    const key = `${family}/${name}`;
    const cached = this.cache.get(key);
    if (cached) return cached;
    const el = this.styles.get(key);
    if (!el) return EMPTY;
    // Entered empty first, so a cycle of parents ends instead of looping.
    this.cache.set(key, EMPTY);
    const parent = this.lookup(family, attr(el, "parent-style-name", NS.style));
    const sets = {} as Record<keyof StyleSets, Properties>;
    for (const set of Object.keys(SET_ELEMENTS) as (keyof StyleSets)[]) {
      sets[set] = { ...parent[set], ...propertiesOf(firstChild(el, SET_ELEMENTS[set], NS.style)) };
    }
    this.cache.set(key, sets);
    return sets;
  }
}
