// draw.io diagrams drawn as SVG: shapes, connectors and labels of the first
// page, in a fixed set of shape kinds.
import { strFromU8 } from "fflate";

import { childElements, descendants, firstChild, parseXml } from "../../../formats/xml";
import { inflateAtMost } from "../../../formats/zlib";
import { Bounds, arrowhead, canvas, colour, element, pointList, text } from "./svg";
import type { Point } from "./svg";

export const UNPACK_FAILED = "This diagram could not be unpacked.";
/** No page the editor makes comes near this once unpacked. */
const MAX_PAGE_BYTES = 32 * 1024 * 1024;
const FONT = "Helvetica, Arial, sans-serif";

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

interface Cell {
  el: Element;
  id: string;
  parent: string | null;
  style: Map<string, string>;
  geometry: Element | null;
}

/** "rounded=1;ellipse;fillColor=#fff" as keys; the first bare item is the shape. */
export function parseStyle(style: string | null): Map<string, string> {
  const map = new Map<string, string>();
  for (const item of (style ?? "").split(";")) {
    const cut = item.indexOf("=");
    if (cut >= 0) map.set(item.slice(0, cut).trim(), item.slice(cut + 1).trim());
    else if (item.trim() !== "" && !map.has("shape")) map.set("shape", item.trim());
  }
  return map;
}

function base64Bytes(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** A compressed page: base64 of raw deflate of percent-encoded XML. */
export function unpackPage(packed: string): Element {
  let model: Element | undefined;
  try {
    const xml = decodeURIComponent(strFromU8(inflateAtMost(base64Bytes(packed), MAX_PAGE_BYTES)));
    model = descendants(parseXml(xml), "mxGraphModel")[0];
  } catch {
    throw new Error(UNPACK_FAILED);
  }
  if (!model) throw new Error(UNPACK_FAILED);
  return model;
}

function findModel(doc: Document): Element {
  const model = descendants(doc, "mxGraphModel")[0];
  if (model) return model;
  const packed = (descendants(doc, "diagram")[0]?.textContent ?? "").trim();
  if (packed === "") throw new Error("This diagram has no pages.");
  return unpackPage(packed);
}

const num = (value: string | null): number => {
  const n = value === null ? 0 : Number(value);
  return Number.isFinite(n) ? n : 0;
};

/** A label's plain text; HTML labels go through an inert parser. */
export function labelText(value: string | null, html: boolean): string {
  if (!value) return "";
  if (!html) return value;
  const marked = value.replace(/<br\s*\/?>|<\/div\s*>|<\/p\s*>/gi, "\n");
  const parsed = new DOMParser().parseFromString(marked, "text/html");
  return (parsed.body?.textContent ?? "").replace(/\n+$/, "");
}

function readCells(model: Element): Cell[] {
  return descendants(model, "mxCell").map((el) => ({
    el,
    id: el.getAttribute("id") ?? "",
    parent: el.getAttribute("parent"),
    style: parseStyle(el.getAttribute("style")),
    geometry: firstChild(el, "mxGeometry"),
  }));
}

/** Absolute boxes of the shapes; a parent chain that loops is cut where it meets itself. */
function shapeBoxes(cells: Cell[]): Map<string, Box> {
  const shapes = new Map<string, Cell>();
  for (const cell of cells) {
    if (cell.el.getAttribute("vertex") === "1" && cell.geometry && !shapes.has(cell.id)) shapes.set(cell.id, cell);
  }
  const boxes = new Map<string, Box>();
  const own = (cell: Cell): Box => {
    const g = cell.geometry!;
    return { x: num(g.getAttribute("x")), y: num(g.getAttribute("y")), width: num(g.getAttribute("width")), height: num(g.getAttribute("height")) };
  };
  // Up the parent chain to a shape already placed, the top or a loop, then
  // down again; a loop, not a stack, so any depth of containers works.
  const boxOf = (cell: Cell): void => {
    const chain: Cell[] = [];
    const onChain = new Set<string>();
    let at: Cell | undefined = cell;
    while (at && !boxes.has(at.id) && !onChain.has(at.id)) {
      chain.push(at);
      onChain.add(at.id);
      at = at.parent === null ? undefined : shapes.get(at.parent);
    }
    let origin = at ? boxes.get(at.id) : undefined;
    for (let i = chain.length - 1; i >= 0; i--) {
      const box = own(chain[i]!);
      if (origin) {
        box.x += origin.x;
        box.y += origin.y;
      }
      boxes.set(chain[i]!.id, box);
      origin = box;
    }
  };
  for (const cell of shapes.values()) boxOf(cell);
  return boxes;
}

const centre = (box: Box): Point => ({ x: box.x + box.width / 2, y: box.y + box.height / 2 });

/** Moves a box's centre towards `toward` until it meets the box's edge. */
export function clipToBox(box: Box, toward: Point): Point {
  const c = centre(box);
  const dx = toward.x - c.x;
  const dy = toward.y - c.y;
  const limit = (half: number, d: number) => (d === 0 ? Infinity : half / Math.abs(d));
  const t = Math.min(limit(box.width / 2, dx), limit(box.height / 2, dy), 1);
  return { x: c.x + t * dx, y: c.y + t * dy };
}

function mxPoint(el: Element): Point {
  return { x: num(el.getAttribute("x")), y: num(el.getAttribute("y")) };
}

function connectorPoints(cell: Cell, boxes: Map<string, Box>): Point[] {
  const g = cell.geometry;
  const named = (as: string) => {
    const found = g ? childElements(g, "mxPoint").find((p) => p.getAttribute("as") === as) : undefined;
    return found ? mxPoint(found) : null;
  };
  const waypoints = g
    ? (childElements(g, "Array").find((a) => a.getAttribute("as") === "points") ?? null)
    : null;
  const source = boxes.get(cell.el.getAttribute("source") ?? "\0");
  const target = boxes.get(cell.el.getAttribute("target") ?? "\0");
  const start = source ? centre(source) : named("sourcePoint");
  const end = target ? centre(target) : named("targetPoint");
  const points: Point[] = [];
  if (start) points.push(start);
  if (waypoints) for (const p of childElements(waypoints, "mxPoint")) points.push(mxPoint(p));
  if (end) points.push(end);
  if (points.length >= 2) {
    if (source && start) points[0] = clipToBox(source, points[1]!);
    if (target && end) points[points.length - 1] = clipToBox(target, points[points.length - 2]!);
  }
  return points;
}

/** Draws the first page of a draw.io file. */
export function drawDrawio(xml: string): SVGSVGElement {
  let doc: Document;
  try {
    doc = parseXml(xml);
  } catch {
    throw new Error("This diagram's XML is damaged.");
  }
  const cells = readCells(findModel(doc));
  const boxes = shapeBoxes(cells);
  const shapes = cells.filter((c) => boxes.has(c.id) && c.el.getAttribute("vertex") === "1");
  const edges = cells
    .filter((c) => c.el.getAttribute("edge") === "1")
    .map((cell) => ({ cell, points: connectorPoints(cell, boxes) }));

  const bounds = new Bounds();
  for (const box of boxes.values()) {
    bounds.add(box.x, box.y);
    bounds.add(box.x + box.width, box.y + box.height);
  }
  for (const { points } of edges) for (const p of points) bounds.add(p.x, p.y);
  if (!bounds.finite) throw new Error("This diagram is empty.");

  const root = canvas(bounds.minX, bounds.minY, bounds.maxX, bounds.maxY, 20, "#ffffff");
  root.setAttribute("font-family", FONT);
  // a cell id used twice draws both cells in the first one's box
  for (const cell of shapes) drawShape(root, cell, boxes.get(cell.id)!);
  for (const { cell, points } of edges) if (points.length >= 2) drawConnector(root, cell, points);
  return root;
}

const dashes = (style: Map<string, string>) => (style.get("dashed") === "1" ? "6 4" : null);
const strokeWidth = (style: Map<string, string>) => {
  const w = Number(style.get("strokeWidth"));
  return Number.isFinite(w) && w > 0 ? w : 1;
};
const fontSize = (style: Map<string, string>, fallback: number) => {
  const s = Number(style.get("fontSize"));
  return Number.isFinite(s) && s > 0 ? s : fallback;
};

function drawShape(root: Element, cell: Cell, box: Box): void {
  const { style } = cell;
  const shape = style.get("shape") ?? "";
  const textOnly = shape === "text" || (style.get("strokeColor") === "none" && style.get("fillColor") === "none");
  const paint = {
    fill: colour(style.get("fillColor"), textOnly || shape === "text" ? "none" : "#ffffff"),
    stroke: colour(style.get("strokeColor"), textOnly ? "none" : "#000000"),
    "stroke-width": strokeWidth(style),
    "stroke-dasharray": dashes(style),
  };
  const { x, y, width, height } = box;
  if (shape === "ellipse" || shape === "doubleEllipse") {
    element("ellipse", { cx: x + width / 2, cy: y + height / 2, rx: width / 2, ry: height / 2, ...paint }, root);
  } else if (shape === "rhombus") {
    const points = [
      { x: x + width / 2, y },
      { x: x + width, y: y + height / 2 },
      { x: x + width / 2, y: y + height },
      { x, y: y + height / 2 },
    ];
    element("polygon", { points: pointList(points), ...paint }, root);
  } else if (shape !== "text") {
    const radius = style.get("rounded") === "1" ? Math.min(width, height) * 0.15 : null;
    element("rect", { x, y, width, height, rx: radius, ...paint }, root);
  }

  const label = labelText(cell.el.getAttribute("value"), style.get("html") === "1");
  if (label === "") return;
  const size = fontSize(style, 12);
  const lines = label.split("\n").length;
  const baseline =
    shape === "swimlane" ? y + 1.3 * size : y + height / 2 - ((lines - 1) * size * 1.25) / 2 + 0.35 * size;
  text(root, label, x + width / 2, baseline, size, "middle", {
    fill: colour(style.get("fontColor"), "#000000"),
    "font-weight": (Number(style.get("fontStyle")) & 1) === 1 ? "bold" : null,
  });
}

function drawConnector(root: Element, cell: Cell, points: Point[]): void {
  const { style } = cell;
  const stroke = colour(style.get("strokeColor"), "#000000");
  element(
    "polyline",
    {
      points: pointList(points),
      fill: "none",
      stroke,
      "stroke-width": strokeWidth(style),
      "stroke-dasharray": dashes(style),
    },
    root,
  );
  const n = points.length;
  if (style.get("endArrow") !== "none") arrowhead(root, points[n - 2]!, points[n - 1]!, 9, stroke);
  const startArrow = style.get("startArrow");
  if (startArrow && startArrow !== "none") arrowhead(root, points[1]!, points[0]!, 9, stroke);

  const label = labelText(cell.el.getAttribute("value"), style.get("html") === "1");
  if (label === "") return;
  const i = Math.floor((n - 1) / 2);
  const a = points[i]!;
  const b = points[Math.min(i + 1, n - 1)]!;
  text(root, label, (a.x + b.x) / 2, (a.y + b.y) / 2 - 4, fontSize(style, 11), "middle", {
    fill: colour(style.get("fontColor"), "#000000"),
    stroke: "#ffffff",
    "stroke-width": 3,
    "paint-order": "stroke",
  });
}
