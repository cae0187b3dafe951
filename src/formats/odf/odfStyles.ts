// Style lookup for OpenDocument files: named and automatic styles with their
// parents and the family's default style, turned into CSS declarations.

import { attr, childElements, firstChild } from "../xml";
import { NS } from "./namespaces";

export type StyleFamily = "paragraph" | "text" | "table" | "table-column" | "table-row" | "table-cell" | "graphic";

export interface ListLevel {
  ordered: boolean;
  /** CSS list-style-type. */
  type: string;
}

export interface PageLayout {
  width?: string;
  height?: string;
  marginTop?: string;
  marginRight?: string;
  marginBottom?: string;
  marginLeft?: string;
}

const LENGTH = /^-?\d*\.?\d+(?:cm|mm|in|pt|pc|px|em|%)?$/;
const COLOR = /^#[0-9a-f]{3,8}$/i;

const safeLength = (v: string | null): string | null => (v && LENGTH.test(v.trim()) ? v.trim() : null);
const safeColor = (v: string | null): string | null => (v && COLOR.test(v.trim()) ? v.trim() : null);
// Border values such as "0.5pt solid #000000".
const safeBorder = (v: string | null): string | null =>
  v && /^(?:none|[\d.]+(?:pt|cm|mm|in|px)\s+(?:solid|dotted|dashed|double|groove|ridge|inset|outset)\s+#[0-9a-f]{6})$/i.test(v.trim())
    ? v.trim()
    : null;

const NUM_FORMAT: Record<string, string> = {
  "1": "decimal",
  a: "lower-alpha",
  A: "upper-alpha",
  i: "lower-roman",
  I: "upper-roman",
};

function fontName(name: string): string {
  return `"${name.replace(/["\\<>;{}]/g, "")}"`;
}

/** One set of styles: the named styles plus one set of automatic styles. */
export class OdfStyles {
  private byKey = new Map<string, Element>();
  private defaults = new Map<string, Element>();
  private lists = new Map<string, Element>();
  private fonts = new Map<string, string>();
  private cssCache = new Map<string, string>();

  /** `roots` are office:styles, office:automatic-styles and office:font-face-decls elements, later ones winning. */
  constructor(roots: readonly (Element | null)[]) {
    for (const root of roots) {
      if (!root) continue;
      for (const el of childElements(root)) {
        const name = attr(el, "name", NS.style) ?? attr(el, "name", NS.text);
        switch (el.localName) {
          case "style":
            if (name) this.byKey.set(`${attr(el, "family", NS.style)}\n${name}`, el);
            break;
          case "default-style":
            this.defaults.set(attr(el, "family", NS.style) ?? "", el);
            break;
          case "list-style":
            if (name) this.lists.set(name, el);
            break;
          case "font-face":
            if (name) this.fonts.set(name, attr(el, "font-family", NS.svg) ?? name);
            break;
        }
      }
    }
  }

  /** The style element of a family by name. */
  style(family: StyleFamily, name: string | null): Element | undefined {
    return name ? this.byKey.get(`${family}\n${name}`) : undefined;
  }

  /** Outline level of a paragraph style (heading styles), 0 when none. */
  outlineLevel(name: string | null): number {
    for (let el = this.style("paragraph", name), depth = 0; el && depth < 20; depth++) {
      const level = attr(el, "default-outline-level", NS.style);
      if (level) return Number(level) || 0;
      el = this.style("paragraph", attr(el, "parent-style-name", NS.style));
    }
    return 0;
  }

  /** The list style that a paragraph style names, if any. */
  paragraphListStyle(name: string | null): string | null {
    for (let el = this.style("paragraph", name), depth = 0; el && depth < 20; depth++) {
      const list = attr(el, "list-style-name", NS.style);
      if (list) return list;
      el = this.style("paragraph", attr(el, "parent-style-name", NS.style));
    }
    return null;
  }

  /** How level `level` (1-based) of a list style is numbered. */
  listLevel(listStyle: string | null, level: number): ListLevel {
    const list = listStyle ? this.lists.get(listStyle) : undefined;
    if (list) {
      for (const el of childElements(list)) {
        if (Number(attr(el, "level", NS.text)) !== level) continue;
        if (el.localName === "list-level-style-number") {
          const format = attr(el, "num-format", NS.style) ?? "1";
          return { ordered: true, type: NUM_FORMAT[format] ?? (format === "" ? "none" : "decimal") };
        }
        if (el.localName === "list-level-style-image") return { ordered: false, type: "disc" };
        return { ordered: false, type: level % 3 === 1 ? "disc" : level % 3 === 2 ? "circle" : "square" };
      }
    }
    return { ordered: false, type: "disc" };
  }

  /** CSS declarations of a style with its parents and the family default. */
  css(family: StyleFamily, name: string | null): string {
    const key = `${family}\n${name ?? ""}`;
    const cached = this.cssCache.get(key);
    if (cached !== undefined) return cached;
    const chain: Element[] = [];
    const seen = new Set<Element>();
    for (let el = this.style(family, name); el && !seen.has(el); ) {
      seen.add(el);
      chain.unshift(el);
      el = this.style(family, attr(el, "parent-style-name", NS.style));
    }
    const base = this.defaults.get(family);
    // The family default is the page's base; only named chains repeat it.
    if (base && family !== "paragraph") chain.unshift(base);
    const decl = new Map<string, string>();
    for (const el of chain) this.collect(el, decl);
    const css = [...decl].map(([k, v]) => `${k}:${v}`).join(";");
    this.cssCache.set(key, css);
    return css;
  }

  /** CSS of the default paragraph style: the base font of the text. */
  baseCss(): string {
    const base = this.defaults.get("paragraph");
    if (!base) return "";
    const decl = new Map<string, string>();
    this.collect(base, decl);
    return [...decl].map(([k, v]) => `${k}:${v}`).join(";");
  }

  private collect(el: Element, out: Map<string, string>): void {
    for (const props of childElements(el)) {
      switch (props.localName) {
        case "text-properties":
          this.textProps(props, out);
          break;
        case "paragraph-properties":
          paragraphProps(props, out);
          break;
        case "table-properties":
        case "table-column-properties":
        case "table-row-properties":
        case "table-cell-properties":
          tableProps(props, out);
          break;
      }
    }
  }

  private textProps(p: Element, out: Map<string, string>): void {
    const weight = attr(p, "font-weight", NS.fo);
    if (weight && /^(?:normal|bold|[1-9]00)$/.test(weight)) out.set("font-weight", weight);
    const style = attr(p, "font-style", NS.fo);
    if (style && /^(?:normal|italic|oblique)$/.test(style)) out.set("font-style", style);
    const size = safeLength(attr(p, "font-size", NS.fo));
    if (size) out.set("font-size", size);
    const color = safeColor(attr(p, "color", NS.fo));
    if (color) out.set("color", color);
    const background = attr(p, "background-color", NS.fo);
    if (background && safeColor(background)) out.set("background-color", background);
    const face = attr(p, "font-name", NS.style);
    const family = face ? this.fonts.get(face) ?? face : attr(p, "font-family", NS.fo);
    if (family) {
      const names = family.split(",").map((n) => n.trim().replace(/^(["'])(.*)\1$/, "$2")).filter(Boolean);
      if (names.length) out.set("font-family", names.map(fontName).join(","));
    }
    const underline = attr(p, "text-underline-style", NS.style);
    const strike = attr(p, "text-line-through-style", NS.style);
    const lines = [underline && underline !== "none" ? "underline" : "", strike && strike !== "none" ? "line-through" : ""]
      .filter(Boolean)
      .join(" ");
    if (underline || strike) out.set("text-decoration", lines || "none");
    const position = attr(p, "text-position", NS.style);
    if (position) {
      const first = position.trim().split(/\s+/)[0] ?? "";
      if (first === "super" || (/^\d/.test(first) && parseFloat(first) > 0)) out.set("vertical-align", "super");
      else if (first === "sub" || (/^-\d/.test(first) && parseFloat(first) < 0)) out.set("vertical-align", "sub");
      else out.set("vertical-align", "baseline");
      if (first !== "0%" && first !== "0") out.set("font-size", "smaller");
    }
    if (attr(p, "font-variant", NS.fo) === "small-caps") out.set("font-variant", "small-caps");
    const transform = attr(p, "text-transform", NS.fo);
    if (transform && /^(?:none|uppercase|lowercase|capitalize)$/.test(transform)) out.set("text-transform", transform);
  }
}

function paragraphProps(p: Element, out: Map<string, string>): void {
  const align = attr(p, "text-align", NS.fo);
  const ALIGN: Record<string, string> = { start: "left", left: "left", end: "right", right: "right", center: "center", justify: "justify" };
  if (align && ALIGN[align]) out.set("text-align", ALIGN[align]!);
  for (const side of ["top", "bottom", "left", "right"]) {
    const margin = safeLength(attr(p, `margin-${side}`, NS.fo));
    if (margin) out.set(`margin-${side}`, margin);
  }
  const indent = safeLength(attr(p, "text-indent", NS.fo));
  if (indent) out.set("text-indent", indent);
  const line = attr(p, "line-height", NS.fo);
  if (line && (line === "normal" || safeLength(line))) out.set("line-height", line.endsWith("%") ? String(parseFloat(line) / 100) : line);
  const background = safeColor(attr(p, "background-color", NS.fo));
  if (background) out.set("background-color", background);
  boxProps(p, out);
}

function boxProps(p: Element, out: Map<string, string>): void {
  const padding = safeLength(attr(p, "padding", NS.fo));
  if (padding) out.set("padding", padding);
  for (const side of ["top", "bottom", "left", "right"]) {
    const pad = safeLength(attr(p, `padding-${side}`, NS.fo));
    if (pad) out.set(`padding-${side}`, pad);
  }
  const border = safeBorder(attr(p, "border", NS.fo));
  if (border) out.set("border", border);
  for (const side of ["top", "bottom", "left", "right"]) {
    const b = safeBorder(attr(p, `border-${side}`, NS.fo));
    if (b) out.set(`border-${side}`, b);
  }
}

function tableProps(p: Element, out: Map<string, string>): void {
  const width = safeLength(attr(p, "width", NS.style)) ?? safeLength(attr(p, "column-width", NS.style));
  if (width) out.set("width", width);
  const background = safeColor(attr(p, "background-color", NS.fo));
  if (background) out.set("background-color", background);
  const valign = attr(p, "vertical-align", NS.style);
  if (valign && /^(?:top|middle|bottom)$/.test(valign)) out.set("vertical-align", valign);
  const align = attr(p, "align", NS.table);
  if (align === "center") {
    out.set("margin-left", "auto");
    out.set("margin-right", "auto");
  }
  boxProps(p, out);
}

/** The page layout properties of a page layout element. */
export function pageLayoutOf(layout: Element | null): PageLayout {
  const props = layout ? firstChild(layout, "page-layout-properties", NS.style) : null;
  if (!props) return {};
  const get = (name: string) => safeLength(attr(props, name, NS.fo)) ?? undefined;
  const margin = get("margin");
  return {
    width: get("page-width"),
    height: get("page-height"),
    marginTop: get("margin-top") ?? margin,
    marginRight: get("margin-right") ?? margin,
    marginBottom: get("margin-bottom") ?? margin,
    marginLeft: get("margin-left") ?? margin,
  };
}
