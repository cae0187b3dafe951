import { decodeText, TEXT_LIMIT } from "./textBytes";
import { countText, type TextCounts } from "./textCounts";

export interface TextLoadRequest {
  id: number;
  url: string;
}
/**
 * First the text (null: read it through the host instead), then, for a
 * text, its counts.
 */
export type TextLoadAnswer = { id: number; text: string | null } | { id: number; counts: TextCounts };

async function load(url: string): Promise<string | null> {
  const answer = await fetch(url, { cache: "no-store" });
  if (!answer.ok) return null;
  if (Number(answer.headers.get("Content-Length") ?? 0) > TEXT_LIMIT) {
    void answer.body?.cancel();
    return null;
  }
  return decodeText(new Uint8Array(await answer.arrayBuffer()));
}

self.onmessage = async (event: MessageEvent<TextLoadRequest>) => {
  const { id, url } = event.data;
  const text = await load(url).catch(() => null);
  self.postMessage({ id, text } satisfies TextLoadAnswer);
  // Counted here, the window never hands the text to another worker.
  if (text !== null) self.postMessage({ id, counts: countText(text) } satisfies TextLoadAnswer);
};
