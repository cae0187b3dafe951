// Small builders shared by both presentation readers: slide elements,
// placed boxes, turns, sanitised markup and placeholder boxes.

import DOMPurify from "dompurify";
import { nextTask } from "../services/nextTask";

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

const FORBIDDEN = [
  "style",
  "iframe",
  "frame",
  "object",
  "embed",
  "form",
  "input",
  "button",
  "textarea",
  "select",
  "link",
  "meta",
  "base",
];

let purifier: ReturnType<typeof DOMPurify> | null = null;

export function makeElement<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  className?: string,
): HTMLElementTagNameMap[K] {
  const el = document.createElement(tag);
  if (className) el.className = className;
  return el;
}

/** Places the element at the box, in points. */
export function placeBox(el: HTMLElement, box: Box): void {
  el.style.left = `${box.left}pt`;
  el.style.top = `${box.top}pt`;
  el.style.width = `${box.width}pt`;
  el.style.height = `${box.height}pt`;
}

/** Rotates and mirrors the element; leaves its transform alone when nothing applies. */
export function turnElement(el: HTMLElement, rotation = 0, flipH = false, flipV = false): void {
  const parts: string[] = [];
  if (rotation) parts.push(`rotate(${rotation}deg)`);
  if (flipH) parts.push("scaleX(-1)");
  if (flipV) parts.push("scaleY(-1)");
  if (parts.length > 0) el.style.transform = parts.join(" ");
}

/** Document markup made safe, as a fragment. */
export function sanitizeFragment(html: string): DocumentFragment {
  purifier ??= DOMPurify(window);
  return (
    purifier.sanitize(html, { FORBID_TAGS: FORBIDDEN, RETURN_DOM_FRAGMENT: true }) ?? document.createDocumentFragment()
  );
}

/** The text of markup, white space collapsed and trimmed. */
export function plainText(html: string): string {
  const template = document.createElement("template");
  template.innerHTML = html;
  return (template.content.textContent ?? "").replace(/\s+/g, " ").trim();
}

export function newSlide(width: number, height: number): HTMLDivElement {
  const el = makeElement("div", "slide");
  el.style.width = `${width}pt`;
  el.style.height = `${height}pt`;
  return el;
}

/** A dashed box that stands for an item that cannot be drawn. */
export function placeholderBox(text: string): HTMLDivElement {
  const el = makeElement("div", "slide-stand");
  el.textContent = text;
  return el;
}


/** Yields to the window once this much time has passed since the last turn. */
export function timeSlicer(sliceMs = 30): () => Promise<void> {
  let start = performance.now();
  return async () => {
    if (performance.now() - start < sliceMs) return;
    await nextTask();
    start = performance.now();
  };
}
