import type { DeckProgress, SlideDeck } from "./deck";

/** Reads the bytes with the reader for the extension, loaded on first use. */
export async function loadDeck(ext: string, bytes: ArrayBuffer, progress?: DeckProgress): Promise<SlideDeck> {
  if (ext === "odp") return (await import("./odp/readOdp")).readOdp(bytes, progress);
  return (await import("./pptx/readPptx")).readPptx(bytes, progress);
}
