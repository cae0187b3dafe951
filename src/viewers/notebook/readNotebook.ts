// A Jupyter notebook (format 4, and the cells of format 3) as one page of
// sanitised markup. Nothing is executed.

import { assetUrl } from "../../platform";
import { renderMarkdown } from "../markdown/renderMarkdown";
import type { PartSource } from "../markdown/renderedParts";
import { createSanitizer } from "../markdown/sanitizer";

export interface Notebook {
  html: string;
  cells: number;
  kernel: string;
}

type Json = unknown;
type JsonObject = Record<string, Json>;

const PICTURE_TYPES = ["image/png", "image/jpeg", "image/gif", "image/webp"];

const HTML_OUTPUT_FORBIDDEN = [
  "style", "link", "iframe", "frame", "object", "embed", "form",
  "input", "button", "textarea", "select", "meta", "base",
];

// Own instance, for HTML outputs, which keep their local pictures
// (local-file addresses).
const sanitizer = createSanitizer(assetUrl(""));

const ESCAPES: Record<string, string> = {
  "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;",
};

export function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => ESCAPES[c] ?? c);
}

/** Removes terminal colour codes (ESC "[" digits and semicolons, a letter). */
export function stripColourCodes(text: string): string {
  // eslint-disable-next-line no-control-regex -- the escape character is the point
  return text.replace(/\x1b\[[0-9;]*[A-Za-z]/g, "");
}

function isObject(value: Json): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function field(value: Json, key: string): Json {
  return isObject(value) && Object.hasOwn(value, key) ? value[key] : undefined;
}

function list(value: Json): Json[] {
  return Array.isArray(value) ? value : [];
}

/** A text field: a string, or a list of strings joined without separator. */
function joined(value: Json): string {
  if (typeof value === "string") return value;
  if (Array.isArray(value)) return value.map((v) => (typeof v === "string" ? v : "")).join("");
  return "";
}

function str(value: Json): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

function utf8Base64(text: string): string {
  const bytes = new TextEncoder().encode(text);
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

// A line feed right after <pre> is dropped by the parser, so a text that
// starts with one gets another.
const pre = (cls: string, text: string) =>
  `<pre class="${cls}">${text.startsWith("\n") ? "\n" : ""}${escapeHtml(text)}</pre>`;

export const TOO_DEEP = "A JSON output of this notebook is nested too deeply to show.";

/** A value as indented JSON; writing it out recurses once per level. */
function jsonText(value: Json): string {
  try {
    return JSON.stringify(value, null, 2) ?? "";
  } catch (error) {
    if (error instanceof RangeError) throw new Error(TOO_DEEP);
    throw error;
  }
}

function renderOutput(output: Json, folder: string): string {
  const type = field(output, "output_type");
  if (type === "stream") {
    const cls = field(output, "name") === "stderr" ? "notebook-text notebook-stderr" : "notebook-text";
    return pre(cls, stripColourCodes(joined(field(output, "text"))));
  }
  if (type === "error") {
    const traceback = field(output, "traceback");
    const text = Array.isArray(traceback)
      ? traceback.map((line) => (typeof line === "string" ? line : "")).join("\n")
      : `${joined(field(output, "ename"))}: ${joined(field(output, "evalue"))}`;
    return pre("notebook-text notebook-error", stripColourCodes(text));
  }
  const data = field(output, "data");
  if (!isObject(data)) return "";
  const has = (key: string) => Object.hasOwn(data, key);
  const picture = PICTURE_TYPES.find(has);
  if (picture) {
    const base64 = joined(data[picture]).replace(/\s/g, "");
    return `<img class="notebook-picture" alt="" src="data:${picture};base64,${escapeHtml(base64)}">`;
  }
  if (has("image/svg+xml")) {
    const base64 = utf8Base64(joined(data["image/svg+xml"]));
    return `<img class="notebook-picture" alt="" src="data:image/svg+xml;base64,${base64}">`;
  }
  if (has("text/html")) {
    const html = sanitizer.sanitize(joined(data["text/html"]), {
      forbidTags: HTML_OUTPUT_FORBIDDEN,
      forbidAttr: ["style"],
    });
    return `<div class="notebook-html">${html}</div>`;
  }
  if (has("text/markdown")) {
    return `<div class="markdown">${renderMarkdown(joined(data["text/markdown"]), folder)}</div>`;
  }
  if (has("text/latex")) return pre("notebook-text", joined(data["text/latex"]));
  if (has("application/json")) return pre("notebook-text", jsonText(data["application/json"]));
  if (has("text/plain")) return pre("notebook-text", joined(data["text/plain"]));
  return "";
}

function withAttachments(source: string, attachments: Json): string {
  if (!isObject(attachments)) return source;
  for (const [name, bundle] of Object.entries(attachments)) {
    if (!isObject(bundle)) continue;
    const type = Object.keys(bundle).find((key) => PICTURE_TYPES.includes(key));
    if (!type) continue;
    const data = joined(bundle[type]).replace(/\s/g, "");
    source = source.split(`attachment:${name}`).join(`data:${type};base64,${data}`);
  }
  return source;
}

const prompt = (text: string) => `<div class="notebook-prompt">${text}</div>`;

function renderCell(cell: Json, language: string, folder: string): string {
  const kind = field(cell, "cell_type");
  const source = joined(field(cell, "source"));
  if (kind === "markdown") {
    const md = withAttachments(source, field(cell, "attachments"));
    return `<section class="notebook-cell notebook-markdown markdown">${renderMarkdown(md, folder)}</section>`;
  }
  if (kind === "raw") {
    return `<section class="notebook-cell">${pre("notebook-text", source)}</section>`;
  }
  const count = field(cell, "execution_count");
  const valid = typeof count === "number" && Number.isFinite(count);
  const n = valid ? String(count) : " ";
  const outputs = list(field(cell, "outputs"))
    .map((output) => renderOutput(output, folder))
    .filter(Boolean)
    .join("");
  let html = `<section class="notebook-cell notebook-code">`;
  html += `<div class="notebook-row">${prompt(`In [${n}]:`)}`;
  html += `<pre class="notebook-source"><code class="language-${escapeHtml(language)}">`;
  html += `${escapeHtml(source)}</code></pre></div>`;
  if (outputs) {
    const out = valid && count !== 0 ? `Out [${n}]:` : "";
    html += `<div class="notebook-row">${prompt(out)}<div class="notebook-outputs">${outputs}</div></div>`;
  }
  return html + "</section>";
}

/** Cells per part of a long notebook. */
export const PART_CELLS = 40;

/**
 * A notebook read for showing a part at a time: the JSON is read at once,
 * the cells are rendered by `next`, `PART_CELLS` at a time. Markdown and
 * HTML are sanitised once, where they are rendered; every other text is
 * escaped, so the cells' markup is not sanitised again as a whole.
 * Throws with the parser's or reader's message.
 */
export class NotebookParts implements PartSource {
  readonly cells: number;
  readonly kernel: string;
  private readonly list: Json[];
  private readonly language: string;
  private at = 0;

  constructor(
    text: string,
    private readonly folder: string,
  ) {
    const top: Json = JSON.parse(text);
    if (!isObject(top)) throw new Error("The file is not a notebook.");
    this.list = Array.isArray(top.cells)
      ? top.cells
      : list(top.worksheets).flatMap((sheet) => list(field(sheet, "cells")));
    const metadata = field(top, "metadata");
    const kernelspec = field(metadata, "kernelspec");
    this.language = (
      str(field(field(metadata, "language_info"), "name")) ??
      str(field(kernelspec, "language")) ??
      "python"
    ).toLowerCase();
    this.kernel = str(field(kernelspec, "display_name")) ?? this.language;
    this.cells = this.list.length;
  }

  get count(): number {
    return Math.max(1, Math.ceil(this.cells / PART_CELLS));
  }

  get done(): boolean {
    return this.at >= this.cells;
  }

  /** The next cells' markup. */
  next(): string {
    const end = Math.min(this.cells, this.at + PART_CELLS);
    let html = "";
    for (; this.at < end; this.at++) html += renderCell(this.list[this.at], this.language, this.folder);
    return html;
  }

  estimate(): string {
    return `${PART_CELLS * 8}em`;
  }
}

/** Reads a notebook; throws with the parser's or reader's message. */
export function readNotebook(text: string, folder: string): Notebook {
  const parts = new NotebookParts(text, folder);
  let html = "";
  while (!parts.done) html += parts.next();
  return { html, cells: parts.cells, kernel: parts.kernel };
}
