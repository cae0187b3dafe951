import { useEffect, useState } from "react";

import { knownCounts } from "./textLoad";
import type { TextCounts } from "./textCounts";

/** Counts the text in a worker of its own; gives a function that stops it. */
function countInWorker(text: string, done: (counts: TextCounts) => void): () => void {
  let worker: Worker;
  try {
    worker = new Worker(new URL("./count.worker.ts", import.meta.url), { type: "module" });
  } catch (e) {
    console.warn("text counts:", e);
    return () => {};
  }
  worker.onmessage = (event: MessageEvent<TextCounts>) => {
    done(event.data);
    worker.terminate();
  };
  worker.onerror = () => worker.terminate();
  worker.postMessage(text);
  return () => worker.terminate();
}

/**
 * Word and line counts of a text: those the loader worked out with it, else
 * worked out in a worker of its own. Only the answer for the current text is
 * applied; a failed worker leaves the counts as they were.
 */
export function useTextCounts(text: string | null): TextCounts | null {
  const [counts, setCounts] = useState<TextCounts | null>(null);

  useEffect(() => {
    if (text === null) return;
    let current = true;
    let stop = () => {};
    const apply = (found: TextCounts) => current && setCounts(found);
    const known = knownCounts(text);
    if (known) {
      known.then(apply, () => {
        if (current) stop = countInWorker(text, apply);
      });
    } else {
      stop = countInWorker(text, apply);
    }
    return () => {
      current = false;
      stop();
    };
  }, [text]);

  return counts;
}
