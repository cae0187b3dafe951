import type { Options } from "docx-preview";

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
  return renderDocument(parsed, SETTINGS);
}
