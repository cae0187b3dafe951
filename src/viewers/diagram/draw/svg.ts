// SVG building blocks shared by the draw.io and Excalidraw drawers. Every
// node is made with DOM methods inside a document of its own that has no
// window, so nothing in a drawing is fetched or run while it is built.

export const SVG_NS = "http://www.w3.org/2000/svg";

export interface Point {
  x: number;
  y: number;
}

type Attributes = Record<string, string | number | null | undefined>;

/** A fresh document without a browsing context to build one drawing in. */
function drawingDocument(): XMLDocument {
  return document.implementation.createDocument(SVG_NS, null, null);
}

/** An SVG element with the attributes that have a value, appended to `parent`. */
export function element(name: string, attributes: Attributes, parent: Element): SVGElement {
  const el = parent.ownerDocument.createElementNS(SVG_NS, name) as SVGElement;
  setAttributes(el, attributes);
  parent.appendChild(el);
  return el;
}

function setAttributes(el: Element, attributes: Attributes): void {
  for (const [key, value] of Object.entries(attributes)) {
    if (value === null || value === undefined || value === "") continue;
    el.setAttribute(key, String(value));
  }
}

const PLAIN_NUMBERS = /^[0-9\s.,%]*$/;
const HSL_BODY = /^(?:[0-9\s.,%]|deg)*$/i;

/** A colour from a file when it is a plain CSS colour, else the fallback. */
export function colour(value: unknown, fallback: string): string {
  if (typeof value !== "string") return fallback;
  const v = value.trim();
  const lower = v.toLowerCase();
  if (v === "" || lower === "transparent" || lower === "none") return fallback;
  if (/^#[0-9a-f]{3,8}$/i.test(v) || /^[a-z]+$/i.test(v)) return v;
  const call = /^(rgba?|hsla?)\((.*)\)$/is.exec(v);
  if (call) {
    const body = call[2]!;
    if (call[1]!.toLowerCase().startsWith("rgb") ? PLAIN_NUMBERS.test(body) : HSL_BODY.test(body)) return v;
  }
  return fallback;
}

/** A text element; each line a span, later ones 1.25 sizes further down. */
export function text(
  parent: Element,
  content: string,
  x: number,
  y: number,
  size: number,
  anchor: "start" | "middle" | "end",
  attributes: Attributes = {},
): SVGElement {
  const el = element("text", { x, y, "font-size": size, "text-anchor": anchor, ...attributes }, parent);
  content.split("\n").forEach((line, i) => {
    const span = element("tspan", { x, dy: i === 0 ? null : 1.25 * size }, el);
    span.textContent = line === "" ? " " : line;
  });
  return el;
}

/** A filled triangle with its tip at `to`, pointing away from `from`. */
export function arrowhead(parent: Element, from: Point, to: Point, size: number, fill: string): SVGElement {
  const angle = Math.atan2(to.y - from.y, to.x - from.x);
  const corner = (turn: number) => {
    const a = angle + turn;
    return `${to.x - size * Math.cos(a)},${to.y - size * Math.sin(a)}`;
  };
  return element("polygon", { points: `${to.x},${to.y} ${corner(0.45)} ${corner(-0.45)}`, fill }, parent);
}

/** An SVG root around the given bounds with a margin and a background. */
export function canvas(
  minX: number,
  minY: number,
  maxX: number,
  maxY: number,
  margin: number,
  background = "#ffffff",
): SVGSVGElement {
  const doc = drawingDocument();
  const root = doc.createElementNS(SVG_NS, "svg") as SVGSVGElement;
  doc.appendChild(root);
  const width = Math.max(1, maxX - minX + 2 * margin);
  const height = Math.max(1, maxY - minY + 2 * margin);
  const x = minX - margin;
  const y = minY - margin;
  setAttributes(root, { width, height, viewBox: `${x} ${y} ${width} ${height}` });
  element("rect", { x, y, width, height, fill: background }, root);
  return root;
}

/** Grows as points are added; `finite` says whether any point was. */
export class Bounds {
  minX = Infinity;
  minY = Infinity;
  maxX = -Infinity;
  maxY = -Infinity;

  add(x: number, y: number): void {
    if (!Number.isFinite(x) || !Number.isFinite(y)) return;
    this.minX = Math.min(this.minX, x);
    this.minY = Math.min(this.minY, y);
    this.maxX = Math.max(this.maxX, x);
    this.maxY = Math.max(this.maxY, y);
  }

  get finite(): boolean {
    return Number.isFinite(this.minX);
  }
}

export const pointList = (points: readonly Point[]): string => points.map((p) => `${p.x},${p.y}`).join(" ");
