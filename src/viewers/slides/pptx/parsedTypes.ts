// What the reader takes from the PowerPoint parser's answer (lengths in
// points, text as HTML, pictures as data URLs). Looser than the parser's
// own declarations: every field the drawing reads is optional.

export type Fill =
  | { type: "color"; value: string }
  | { type: "image"; value: { base64?: string } }
  | { type: "gradient"; value: { colors?: { color: string; pos: string }[]; path?: string; rot?: number } }
  | { type: "pattern"; value: { foregroundColor: string; backgroundColor: string } };

export interface ParsedBorder {
  borderWidth: number;
  borderType: string;
  borderColor: string;
}

export interface ParsedCell {
  text?: string;
  colSpan?: number;
  rowSpan?: number;
  hMerge?: number | boolean;
  vMerge?: number | boolean;
  fillColor?: string;
  fontColor?: string;
  fontBold?: boolean;
  vAlign?: string;
  borders?: Partial<Record<"top" | "bottom" | "left" | "right", ParsedBorder | undefined>>;
}

export interface ParsedElement {
  type: string;
  name?: string;
  order?: number;
  left?: number;
  top?: number;
  width?: number;
  height?: number;
  rotate?: number;
  isFlipH?: boolean;
  isFlipV?: boolean;
  fill?: Fill | null;
  path?: string;
  pathViewBox?: { x: number; y: number; width: number; height: number };
  strokeOnly?: boolean;
  borderWidth?: number;
  borderColor?: string;
  borderType?: string;
  borderStrokeDasharray?: string;
  shadow?: { h: number; v: number; blur: number; color: string };
  content?: string;
  vAlign?: string;
  textInset?: { l: number; t: number; r: number; b: number };
  isVertical?: boolean;
  wrap?: boolean;
  base64?: string;
  geom?: string;
  rect?: { t?: number; b?: number; l?: number; r?: number };
  colWidths?: number[];
  rowHeights?: number[];
  /** Table rows of cells, or chart series. */
  data?: unknown;
  chartType?: string;
  colors?: (string | null | undefined)[];
  elements?: ParsedElement[];
  picBase64?: string;
  text?: string;
}

export interface ParsedSlide {
  fill?: Fill | null;
  layoutElements?: ParsedElement[];
  elements?: ParsedElement[];
  note?: string;
}

export interface ParsedPptx {
  size: { width: number; height: number };
  slides: ParsedSlide[];
}
