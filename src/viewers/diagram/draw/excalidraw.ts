// Excalidraw drawings drawn as SVG: shapes, lines, arrows, text and inline
// pictures.
import { Bounds, arrowhead, canvas, colour, element, pointList, text } from "./svg";
import type { Point } from "./svg";

type Json = Record<string, unknown>;

const FAMILIES: Record<number, string> = {
  1: '"Comic Sans MS", "Chalkboard SE", cursive',
  2: "Helvetica, Arial, sans-serif",
  3: '"SF Mono", Menlo, monospace',
};
const FAMILY_OF: Record<number, number> = { 1: 1, 5: 1, 2: 2, 6: 2, 3: 3, 8: 3 };

export function fontFamily(value: unknown): string {
  return FAMILIES[FAMILY_OF[typeof value === "number" ? value : 1] ?? 1]!;
}

const isObject = (v: unknown): v is Json => typeof v === "object" && v !== null && !Array.isArray(v);
const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const numberOr = (v: unknown, fallback: number) => (finite(v) ? v : fallback);
const positiveOr = (v: unknown, fallback: number) => (finite(v) && v > 0 ? v : fallback);

const PICTURE = /^data:image\/(?:png|jpeg|gif|webp|svg\+xml)[;,]/i;

/** The element's points made absolute, when it has a list of them. */
function absolutePoints(el: Json): Point[] | null {
  if (!Array.isArray(el.points)) return null;
  const x = el.x as number;
  const y = el.y as number;
  const out: Point[] = [];
  for (const p of el.points) {
    if (Array.isArray(p) && finite(p[0]) && finite(p[1])) out.push({ x: x + p[0], y: y + p[1] });
  }
  return out;
}

/** Draws an Excalidraw scene; a scene without `elements` is empty. */
export function drawExcalidraw(json: string): SVGSVGElement {
  const scene: unknown = JSON.parse(json);
  const list = isObject(scene) && Array.isArray(scene.elements) ? scene.elements : [];
  const kept = list.filter((el): el is Json => isObject(el) && el.isDeleted !== true && finite(el.x) && finite(el.y));
  if (kept.length === 0) throw new Error("This drawing is empty.");

  const bounds = new Bounds();
  for (const el of kept) {
    const points = absolutePoints(el);
    if (points) {
      for (const p of points) bounds.add(p.x, p.y);
    } else {
      const x = el.x as number;
      const y = el.y as number;
      bounds.add(x, y);
      bounds.add(x + numberOr(el.width, 0), y + numberOr(el.height, 0));
    }
  }
  const appState = isObject(scene) && isObject(scene.appState) ? scene.appState : {};
  const files = isObject(scene) && isObject(scene.files) ? scene.files : {};
  const root = canvas(
    bounds.minX,
    bounds.minY,
    bounds.maxX,
    bounds.maxY,
    24,
    colour(appState.viewBackgroundColor, "#ffffff"),
  );
  for (const el of kept) drawElement(root, el, files);
  return root;
}

function drawElement(root: Element, el: Json, files: Json): void {
  const x = el.x as number;
  const y = el.y as number;
  const width = numberOr(el.width, 0);
  const height = numberOr(el.height, 0);
  const stroke = colour(el.strokeColor, "#1e1e1e");
  const fill = colour(el.backgroundColor, "none");
  const w = positiveOr(el.strokeWidth, 2);
  const dash = el.strokeStyle === "dashed" ? `${4 * w} ${3 * w}` : el.strokeStyle === "dotted" ? `${w} ${2 * w}` : null;
  const angle = numberOr(el.angle, 0);
  const group = element(
    "g",
    {
      opacity: finite(el.opacity) ? el.opacity / 100 : null,
      transform: angle !== 0 ? `rotate(${(angle * 180) / Math.PI} ${x + width / 2} ${y + height / 2})` : null,
      "stroke-linecap": "round",
      "stroke-linejoin": "round",
    },
    root,
  );
  const paint = { stroke, fill, "stroke-width": w, "stroke-dasharray": dash };

  switch (el.type) {
    case "rectangle": {
      const radius = el.roundness ? Math.min(width, height) * 0.12 : 0;
      element("rect", { x, y, width, height, rx: radius, ...paint }, group);
      break;
    }
    case "ellipse":
      element("ellipse", { cx: x + width / 2, cy: y + height / 2, rx: width / 2, ry: height / 2, ...paint }, group);
      break;
    case "diamond": {
      const corners = [
        { x: x + width / 2, y },
        { x: x + width, y: y + height / 2 },
        { x: x + width / 2, y: y + height },
        { x, y: y + height / 2 },
      ];
      element("polygon", { points: pointList(corners), ...paint }, group);
      break;
    }
    case "line":
    case "arrow":
    case "freedraw": {
      const points = absolutePoints(el) ?? [];
      if (points.length < 2) break;
      const filled = el.type !== "freedraw" && fill !== "none" ? fill : "none";
      element("polyline", { points: pointList(points), ...paint, fill: filled }, group);
      if (el.type !== "arrow") break;
      const size = Math.max(8, 5 * w);
      const n = points.length;
      if (el.endArrowhead !== null) arrowhead(group, points[n - 2]!, points[n - 1]!, size, stroke);
      if (el.startArrowhead) arrowhead(group, points[1]!, points[0]!, size, stroke);
      break;
    }
    case "text": {
      const size = positiveOr(el.fontSize, 20);
      const [anchor, at] =
        el.textAlign === "center" ? (["middle", x + width / 2] as const)
        : el.textAlign === "right" ? (["end", x + width] as const)
        : (["start", x] as const);
      const content = typeof el.text === "string" ? el.text : "";
      text(group, content, at, y + 0.95 * size, size, anchor, { fill: stroke, "font-family": fontFamily(el.fontFamily) });
      break;
    }
    case "image": {
      const file = typeof el.fileId === "string" ? files[el.fileId] : undefined;
      const url = isObject(file) && typeof file.dataURL === "string" ? file.dataURL : "";
      if (PICTURE.test(url)) element("image", { href: url, x, y, width, height, preserveAspectRatio: "none" }, group);
      break;
    }
    default:
      break;
  }
}
