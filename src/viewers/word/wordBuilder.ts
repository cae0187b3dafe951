import type { Options } from "docx-preview";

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

/** Word pages: the renderer's style elements followed by its wrapper. */
export async function buildWordPages(bytes: ArrayBuffer): Promise<Node[]> {
  const { parseAsync, renderDocument } = await import("docx-preview");
  const parsed = await parseAsync(bytes, SETTINGS);
  const nodes = await renderDocument(parsed, SETTINGS);
  for (const node of nodes) {
    if (node instanceof Element) node.querySelectorAll("section.docx > article").forEach((a) => splitIntoBlocks(a));
  }
  return nodes;
}
