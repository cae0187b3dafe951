import { type ByteSource, sourceBytes } from "../services/byteSource";
import type { DeckProgress, SlideDeck } from "./deck";

/**
 * Reads the deck with the reader for the extension, loaded on first use. A
 * PowerPoint deck may come as the address its worker fetches.
 */
export async function loadDeck(ext: string, source: ByteSource, progress?: DeckProgress): Promise<SlideDeck> {
  if (ext === "odp") return (await import("./odp/readOdp")).readOdp(await sourceBytes(source), progress);
  return (await import("./pptx/readPptx")).readPptx(source, progress);
}
