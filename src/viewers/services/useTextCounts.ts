import { useEffect, useState } from "react";

import type { TextCounts } from "./textCounts";

/**
 * Word and line counts of a text, worked out in a worker of its own. Only
 * the answer for the current text is applied; a failed worker leaves the
 * counts as they were.
 */
export function useTextCounts(text: string | null): TextCounts | null {
  const [counts, setCounts] = useState<TextCounts | null>(null);

  useEffect(() => {
    if (text === null) return;
    let worker: Worker;
    try {
      worker = new Worker(new URL("./count.worker.ts", import.meta.url), { type: "module" });
    } catch (e) {
      console.warn("text counts:", e);
      return;
    }
    let current = true;
    worker.onmessage = (event: MessageEvent<TextCounts>) => {
      if (current) setCounts(event.data);
      worker.terminate();
    };
    worker.onerror = () => worker.terminate();
    worker.postMessage(text);
    return () => {
      current = false;
      worker.terminate();
    };
  }, [text]);

  return counts;
}
