// Links, destinations and the outline of a PDF, over a small view of the
// engine so that the rules can be checked without it.

/** A link annotation as the engine hands it over for display. */
export interface AnnotationLike {
  subtype?: unknown;
  rect?: unknown;
  url?: unknown;
  dest?: unknown;
  action?: unknown;
}

export type Destination = string | unknown[];

export interface LinkBox {
  /** Page units at scale 1, top-left origin. */
  x: number;
  y: number;
  w: number;
  h: number;
  url?: string;
  dest?: Destination;
  action?: string;
}

/** A page point to a point of the scale-1 viewport (top-left origin). */
export type ToViewport = (x: number, y: number) => number[];

export function linkBoxes(annotations: readonly AnnotationLike[], toViewport: ToViewport): LinkBox[] {
  const boxes: LinkBox[] = [];
  for (const a of annotations) {
    if (a.subtype !== "Link" || !Array.isArray(a.rect)) continue;
    if (!a.url && !a.dest && !a.action) continue;
    const [x1, y1, x2, y2] = a.rect.map(Number) as [number, number, number, number];
    const [ax = 0, ay = 0] = toViewport(x1, y1);
    const [bx = 0, by = 0] = toViewport(x2, y2);
    const box: LinkBox = {
      x: Math.min(ax, bx),
      y: Math.min(ay, by),
      w: Math.abs(bx - ax),
      h: Math.abs(by - ay),
    };
    if (typeof a.url === "string") box.url = a.url;
    if (typeof a.dest === "string" || Array.isArray(a.dest)) box.dest = a.dest;
    if (typeof a.action === "string") box.action = a.action;
    boxes.push(box);
  }
  return boxes;
}

/** Only web and mail addresses leave the program. */
export function isExternalUrl(url: string): boolean {
  return /^(https?|mailto):/i.test(url);
}

/** The page a named action goes to, or null for actions that are ignored. */
export function actionPage(action: string, pageAtTop: number, count: number): number | null {
  switch (action) {
    case "FirstPage":
      return 0;
    case "LastPage":
      return count - 1;
    case "NextPage":
      return pageAtTop + 1;
    case "PrevPage":
      return pageAtTop - 1;
    default:
      return null;
  }
}

/** What destinations need from the open document. */
export interface DestinationSource {
  getDestination(name: string): Promise<unknown[] | null>;
  getPageIndex(ref: unknown): Promise<number>;
  /** The page's viewport at scale 1. */
  viewport(index: number): Promise<{ height: number; toViewport: ToViewport }>;
}

async function explicit(dest: unknown, source: DestinationSource): Promise<unknown[] | null> {
  const resolved = typeof dest === "string" ? await source.getDestination(dest) : dest;
  return Array.isArray(resolved) && resolved.length > 0 ? resolved : null;
}

async function indexOf(target: unknown, source: DestinationSource): Promise<number> {
  return typeof target === "number" ? target : source.getPageIndex(target);
}

/** The page index a destination points at, or null when it points nowhere. */
export async function destinationPage(dest: unknown, source: DestinationSource): Promise<number | null> {
  const list = await explicit(dest, source);
  return list ? indexOf(list[0], source) : null;
}

export interface Target {
  page: number;
  frac: number;
}

/** The page and the fraction of it that belongs at the top edge. */
export async function destinationTarget(dest: unknown, source: DestinationSource): Promise<Target | null> {
  const list = await explicit(dest, source);
  if (!list) return null;
  const page = await indexOf(list[0], source);
  const kind = (list[1] as { name?: unknown } | null | undefined)?.name;
  const top = kind === "XYZ" ? list[3] : kind === "FitH" || kind === "FitBH" ? list[2] : null;
  if (typeof top !== "number") return { page, frac: 0 };
  const viewport = await source.viewport(page);
  const y = viewport.toViewport(0, top)[1] ?? 0;
  const frac = viewport.height > 0 ? Math.min(1, Math.max(0, y / viewport.height)) : 0;
  return { page, frac };
}

/** An item of the engine's outline tree. */
export interface OutlineNode {
  title?: string;
  dest?: unknown;
  items?: readonly OutlineNode[];
}

export interface OutlineEntry {
  title: string;
  depth: number;
  target: unknown;
  page?: number;
}

export const OUTLINE_CAP = 3000;

/** Depth first, in document order, at most `cap` entries. */
export function flattenOutline(nodes: readonly OutlineNode[], cap = OUTLINE_CAP): OutlineEntry[] {
  const out: OutlineEntry[] = [];
  const walk = (list: readonly OutlineNode[], depth: number) => {
    for (const node of list) {
      if (out.length >= cap) return;
      out.push({ title: node.title ?? "", depth, target: node.dest ?? null });
      if (node.items?.length) walk(node.items, depth + 1);
    }
  };
  walk(nodes, 0);
  return out;
}

/** Gives every entry the page its target is on; unresolvable ones get none. */
export async function withPages(entries: readonly OutlineEntry[], source: DestinationSource): Promise<OutlineEntry[]> {
  const pages = await Promise.all(
    entries.map((e) => destinationPage(e.target, source).catch(() => null)),
  );
  return entries.map((e, i) => {
    const page = pages[i];
    return typeof page === "number" ? { ...e, page } : { ...e };
  });
}

/** The last entry, in list order, whose page is not after `current`. */
export function currentEntry(entries: readonly OutlineEntry[], current: number): number | undefined {
  let found: number | undefined;
  entries.forEach((e, i) => {
    if (e.page !== undefined && e.page <= current) found = i;
  });
  return found;
}

const LOCKED = "This PDF is locked with a password. Quillfern can't open locked PDFs yet.";
const NOT_PDF = "This file is not a PDF, or it is damaged.";
const UNREADABLE = "Could not read this file.";

/** The failure text for an engine error met while opening. */
export function openFailureText(error: unknown): string {
  const name = (error as { name?: unknown } | null)?.name;
  if (name === "PasswordException") return LOCKED;
  if (name === "InvalidPDFException") return NOT_PDF;
  if (name === "ResponseException" || name === "MissingPDFException") return UNREADABLE;
  const message = (error as { message?: unknown } | null)?.message;
  return `Could not open this PDF. ${typeof message === "string" && message ? message : String(error)}`;
}
