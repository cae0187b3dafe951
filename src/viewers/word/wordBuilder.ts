import type { Options } from "docx-preview";

import { storedCopy } from "../../formats/zipCopy";
import { splitIntoBlocks } from "../docHost/pageBlocks";

const SETTINGS: Partial<Options> = {
  className: "docx",
  inWrapper: true,
  breakPages: true,
  useBase64URL: true,
  renderAltChunks: false,
  renderChanges: false,
  renderComments: false,
};

/**
 * A section without its own page size or margins gets Word's defaults (a
 * Letter page with one-inch margins), as Word itself shows it; else the text
 * would run to the page's edges.
 */
export function applyPageDefaults(section: HTMLElement): void {
  const style = section.style;
  if (!style.paddingLeft && !style.paddingTop) style.padding = "72pt";
  if (!style.width) {
    style.width = "612pt";
    if (!style.minHeight) style.minHeight = "792pt";
  }
}

/** Word pages: the renderer's style elements followed by its wrapper. */
export async function buildWordPages(bytes: ArrayBuffer): Promise<Node[]> {
  const { parseAsync, renderDocument } = await import("docx-preview");
  // The library unpacks without a bound: it gets the parts already unpacked
  // and checked against their listed sizes.
  const parsed = await parseAsync(storedCopy(new Uint8Array(bytes)), SETTINGS);
  const nodes = await renderDocument(parsed, SETTINGS);
  for (const node of nodes) {
    if (!(node instanceof Element)) continue;
    node.querySelectorAll<HTMLElement>("section.docx").forEach(applyPageDefaults);
    node.querySelectorAll("section.docx > article").forEach((a) => splitIntoBlocks(a));
  }
  return nodes;
}
