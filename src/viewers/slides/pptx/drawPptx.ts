// Draws the PowerPoint parser's description of a deck as positioned HTML
// and SVG slide elements.

import type { DeckProgress, Slide, SlideDeck } from "../deck";
import { areaPoints, bars, chartColors, linePoints, pieSlices, plotScale } from "../parse/chartGeometry";
import { cropPlacement } from "../parse/measures";
import {
  makeElement,
  newSlide,
  placeBox,
  placeholderBox,
  plainText,
  sanitizeFragment,
  timeSlicer,
  turnElement,
} from "../slideElements";
import { adjustFragment } from "./adjustHtml";
import type { Fill, ParsedBorder, ParsedCell, ParsedElement, ParsedPptx, ParsedSlide } from "./parsedTypes";

const SVG = "http://www.w3.org/2000/svg";
const DEFAULT_INSET = { l: 7.2, t: 3.6, r: 7.2, b: 3.6 };

const svg = <K extends keyof SVGElementTagNameMap>(tag: K): SVGElementTagNameMap[K] =>
  document.createElementNS(SVG, tag);

const byOrder = (list: readonly ParsedElement[] | undefined): ParsedElement[] =>
  [...(list ?? [])].sort((a, b) => (a.order ?? 0) - (b.order ?? 0));

/** A fill used as a box's background. */
export function applyBackground(el: HTMLElement, fill: Fill | null | undefined): void {
  if (!fill || fill.value === undefined || fill.value === null) return;
  switch (fill.type) {
    case "color":
      el.style.backgroundColor = fill.value;
      break;
    case "image":
      if (fill.value.base64?.startsWith("data:")) {
        el.style.backgroundImage = `url("${fill.value.base64}")`;
        el.style.backgroundSize = "cover";
        el.style.backgroundPosition = "center";
      }
      break;
    case "gradient": {
      const colors = fill.value.colors ?? [];
      if (colors.length === 0) break;
      const stops = colors.map((c) => `${c.color} ${c.pos}`).join(", ");
      el.style.backgroundImage =
        fill.value.path === "line"
          ? `linear-gradient(${(fill.value.rot || 0) + 90}deg, ${stops})`
          : `radial-gradient(${stops})`;
      break;
    }
    case "pattern":
      el.style.backgroundColor = fill.value.backgroundColor;
      break;
  }
}

/** A fill used as an SVG fill. */
export function paintOf(fill: Fill | null | undefined): string {
  if (!fill || fill.value === undefined || fill.value === null) return "none";
  switch (fill.type) {
    case "color":
      return fill.value || "none";
    case "gradient":
      return fill.value.colors?.[0]?.color ?? "none";
    case "pattern":
      return fill.value.foregroundColor || "none";
    default:
      return "none";
  }
}

function border(b: ParsedBorder): string {
  return `${b.borderWidth}pt ${b.borderType || "solid"} ${b.borderColor}`;
}

function drawShape(item: ParsedElement): HTMLElement {
  const box = makeElement("div", "slide-shape");
  turnElement(box, item.rotate, item.isFlipH, item.isFlipV);
  const width = item.borderWidth ?? 0;
  if (item.type === "shape" && item.path && item.pathViewBox) {
    const v = item.pathViewBox;
    const outline = svg("svg");
    outline.setAttribute("class", "slide-outline");
    outline.setAttribute("viewBox", `${v.x} ${v.y} ${v.width || 1} ${v.height || 1}`);
    outline.setAttribute("preserveAspectRatio", "none");
    const path = svg("path");
    path.setAttribute("d", item.path);
    path.setAttribute("fill", item.strokeOnly ? "none" : paintOf(item.fill));
    if (width > 0) {
      path.setAttribute("stroke", item.borderColor ?? "none");
      path.setAttribute("stroke-width", String(width));
      path.setAttribute("vector-effect", "non-scaling-stroke");
      if (item.borderStrokeDasharray && item.borderStrokeDasharray !== "0") {
        path.setAttribute("stroke-dasharray", item.borderStrokeDasharray);
      }
    } else {
      path.setAttribute("stroke", "none");
    }
    outline.append(path);
    box.append(outline);
  } else {
    applyBackground(box, item.fill);
    if (width > 0 && item.borderColor) {
      box.style.border = border({ borderWidth: width, borderType: item.borderType ?? "solid", borderColor: item.borderColor });
    }
  }
  if (item.shadow) {
    const s = item.shadow;
    box.style.filter = `drop-shadow(${s.h}pt ${s.v}pt ${s.blur}pt ${s.color})`;
  }
  const html = item.content ?? "";
  if (plainText(html) !== "") {
    const text = makeElement("div", "slide-text");
    text.style.justifyContent =
      item.vAlign === "mid" ? "center" : item.vAlign === "down" ? "flex-end" : "flex-start";
    const inset = item.textInset ?? DEFAULT_INSET;
    text.style.padding = `${inset.t}pt ${inset.r}pt ${inset.b}pt ${inset.l}pt`;
    if (item.type === "text" && item.isVertical) text.style.writingMode = "vertical-rl";
    if (item.wrap === false) text.style.whiteSpace = "pre";
    text.append(adjustFragment(sanitizeFragment(html)));
    box.append(text);
  }
  return box;
}

function drawPicture(item: ParsedElement): HTMLElement {
  const box = makeElement("div", "slide-crop");
  turnElement(box, item.rotate, item.isFlipH, item.isFlipV);
  if (item.geom === "ellipse") box.style.borderRadius = "50%";
  else if (item.geom === "roundRect") box.style.borderRadius = "8%";
  if ((item.borderWidth ?? 0) > 0) {
    box.style.outline = border({
      borderWidth: item.borderWidth!,
      borderType: item.borderType ?? "solid",
      borderColor: item.borderColor ?? "currentColor",
    });
  }
  if (!item.base64) return box;
  const img = makeElement("img", "slide-picture");
  img.alt = "";
  img.decoding = "async";
  img.loading = "lazy";
  img.src = item.base64;
  const crop = cropPlacement(item.rect);
  if (crop) {
    img.style.position = "absolute";
    img.style.width = `${crop.width}%`;
    img.style.height = `${crop.height}%`;
    img.style.left = `${crop.left}%`;
    img.style.top = `${crop.top}%`;
  }
  box.append(img);
  return box;
}

function drawTable(item: ParsedElement): HTMLElement {
  const table = makeElement("table", "slide-table");
  const group = makeElement("colgroup");
  for (const w of item.colWidths ?? []) {
    const col = makeElement("col");
    col.style.width = `${w}pt`;
    group.append(col);
  }
  table.append(group);
  const rows = (Array.isArray(item.data) ? item.data : []) as ParsedCell[][];
  const lined = !rows.some((row) =>
    row.some((cell) => cell.borders && Object.values(cell.borders).some((b) => b !== undefined && b !== null)),
  );
  const body = makeElement("tbody");
  rows.forEach((row, r) => {
    const tr = makeElement("tr");
    const height = item.rowHeights?.[r];
    if (height !== undefined) tr.style.height = `${height}pt`;
    for (const cell of row) {
      if (cell.hMerge || cell.vMerge) continue;
      const td = makeElement("td");
      if (cell.colSpan) td.colSpan = cell.colSpan;
      if (cell.rowSpan) td.rowSpan = cell.rowSpan;
      if (cell.fillColor) td.style.backgroundColor = cell.fillColor;
      if (cell.fontColor) td.style.color = cell.fontColor;
      if (cell.fontBold) td.style.fontWeight = "bold";
      td.style.verticalAlign = cell.vAlign === "mid" ? "middle" : cell.vAlign === "down" ? "bottom" : "top";
      for (const side of ["top", "bottom", "left", "right"] as const) {
        const b = cell.borders?.[side];
        if (b) td.style.setProperty(`border-${side}`, border(b));
      }
      if (lined) td.classList.add("slide-cell-lined");
      td.append(adjustFragment(sanitizeFragment(cell.text ?? "")));
      tr.append(td);
    }
    body.append(tr);
  });
  table.append(body);
  return table;
}

function drawChart(item: ParsedElement): HTMLElement {
  const series = Array.isArray(item.data) ? (item.data as { values?: { y: number }[] }[]) : [];
  if (item.chartType === "scatterChart" || item.chartType === "bubbleChart" || series.length === 0) {
    return placeholderBox("Chart");
  }
  const wrap = makeElement("div", "slide-chart");
  const drawing = svg("svg");
  drawing.setAttribute("viewBox", "0 0 400 300");
  drawing.setAttribute("preserveAspectRatio", "none");
  const colors = chartColors(item.colors);
  const colorOf = (i: number) => colors[i % colors.length]!;
  const values = series.map((s) => (s.values ?? []).map((v) => Number(v.y)));
  const type = item.chartType ?? "";

  if (type === "pieChart" || type === "pie3DChart" || type === "doughnutChart") {
    pieSlices(values[0] ?? []).forEach((d, i) => {
      const path = svg("path");
      path.setAttribute("d", d);
      path.setAttribute("fill", colorOf(i));
      path.setAttribute("stroke", "#fff");
      drawing.append(path);
    });
    if (type === "doughnutChart") {
      const hole = svg("circle");
      hole.setAttribute("cx", "200");
      hole.setAttribute("cy", "150");
      hole.setAttribute("r", "70");
      hole.setAttribute("fill", "#fff");
      drawing.append(hole);
    }
  } else {
    const scale = plotScale(values);
    const axis = svg("line");
    axis.setAttribute("x1", "20");
    axis.setAttribute("x2", "380");
    axis.setAttribute("y1", String(scale.y(0)));
    axis.setAttribute("y2", String(scale.y(0)));
    axis.setAttribute("stroke", "#999");
    axis.setAttribute("stroke-width", "1");
    drawing.append(axis);
    if (type === "barChart" || type === "bar3DChart") {
      for (const bar of bars(values)) {
        const rect = svg("rect");
        rect.setAttribute("x", String(bar.x));
        rect.setAttribute("y", String(bar.y));
        rect.setAttribute("width", String(bar.width));
        rect.setAttribute("height", String(bar.height));
        rect.setAttribute("fill", colorOf(bar.series));
        drawing.append(rect);
      }
    } else if (type === "areaChart" || type === "area3DChart") {
      values.forEach((v, s) => {
        const polygon = svg("polygon");
        polygon.setAttribute("points", areaPoints(v, scale));
        polygon.setAttribute("fill", colorOf(s));
        polygon.setAttribute("fill-opacity", "0.6");
        drawing.append(polygon);
      });
    } else {
      values.forEach((v, s) => {
        const line = svg("polyline");
        line.setAttribute("points", linePoints(v, scale));
        line.setAttribute("fill", "none");
        line.setAttribute("stroke", colorOf(s));
        line.setAttribute("stroke-width", "3");
        drawing.append(line);
      });
    }
  }
  wrap.append(drawing);
  return wrap;
}

function drawMath(item: ParsedElement): HTMLElement {
  if (item.picBase64) {
    const img = makeElement("img", "slide-picture");
    img.alt = "";
    img.src = item.picBase64;
    return img;
  }
  return placeholderBox(item.text || "Equation");
}

/** The slide item of one element of the parser's answer. */
export function drawItem(item: ParsedElement): HTMLElement {
  let el: HTMLElement;
  switch (item.type) {
    case "text":
    case "shape":
      el = drawShape(item);
      break;
    case "image":
      el = drawPicture(item);
      break;
    case "table":
      el = drawTable(item);
      break;
    case "chart":
      el = drawChart(item);
      break;
    case "group":
    case "diagram":
      el = makeElement("div", "slide-group");
      for (const child of byOrder(item.elements)) el.append(drawItem(child));
      if (item.type === "group") turnElement(el, item.rotate, item.isFlipH, item.isFlipV);
      break;
    case "math":
      el = drawMath(item);
      break;
    case "video":
      el = placeholderBox("Video");
      break;
    case "audio":
      el = placeholderBox("Sound");
      break;
    default:
      el = makeElement("div");
  }
  el.classList.add("slide-item");
  placeBox(el, { left: item.left ?? 0, top: item.top ?? 0, width: item.width ?? 0, height: item.height ?? 0 });
  return el;
}

/** The slide's title: the first own text or shape named like a title. */
export function slideTitle(slide: ParsedSlide): string {
  const titled = (slide.elements ?? []).find(
    (e) => (e.type === "text" || e.type === "shape") && /title/i.test(e.name ?? ""),
  );
  return titled ? plainText(titled.content ?? "") : "";
}

export function drawSlide(slide: ParsedSlide, width: number, height: number): Slide {
  const el = newSlide(width, height);
  applyBackground(el, slide.fill);
  for (const item of byOrder(slide.layoutElements)) el.append(drawItem(item));
  for (const item of byOrder(slide.elements)) el.append(drawItem(item));
  let notes: HTMLElement | null = null;
  if (plainText(slide.note ?? "") !== "") {
    notes = makeElement("div", "slide-notes");
    notes.append(adjustFragment(sanitizeFragment(slide.note!)));
  }
  return { el, title: slideTitle(slide), notes };
}

/** Builds the deck, giving the window a turn between slides now and then. */
export async function drawDeck(parsed: ParsedPptx, progress?: DeckProgress): Promise<SlideDeck> {
  const { width, height } = parsed.size;
  const slides: Slide[] = [];
  const pause = timeSlicer();
  for (const slide of parsed.slides) {
    slides.push(drawSlide(slide, width, height));
    progress?.(slides.length, parsed.slides.length);
    await pause();
  }
  return { width, height, slides, close: () => {} };
}
