// Sanitising of rendered document pages, in place. Uses the interface's
// sanitiser module with a hook of its own: file: links survive so that the
// host can follow them to local files.

import type { Config } from "dompurify";

import { createSanitizer } from "../markdown/sanitizer";

const FORBID_TAGS = ["iframe", "frame", "object", "embed", "form", "input", "button", "textarea", "select", "link", "meta", "base"];

let instance: ReturnType<typeof createSanitizer> | null = null;

function sanitizer() {
  if (instance) return instance;
  instance = createSanitizer();
  instance.purify.addHook("uponSanitizeAttribute", (node, data) => {
    if (data.attrName === "href" && node.nodeName === "A" && /^\s*file:/i.test(data.attrValue)) {
      data.forceKeepAttr = true;
    }
  });
  return instance;
}

/** Removes everything unsafe from `container` and its descendants. */
export function sanitizePages(container: HTMLElement): void {
  const config: Config & { IN_PLACE: true } = {
    IN_PLACE: true,
    ADD_TAGS: ["style"],
    FORBID_TAGS,
  };
  sanitizer().purify.sanitize(container, config);
}

/**
 * As sanitizePages, piece by piece: pages and page blocks are cleaned one at
 * a time, with `yieldTask` giving the window a turn between slices of work.
 */
export async function sanitizePagesInPieces(container: HTMLElement, yieldTask: () => Promise<void>, sliceMs = 30): Promise<void> {
  const pieces = [...container.querySelectorAll<HTMLElement>(".docx-wrapper > section, .page-block")];
  const slots = pieces.map((piece) => {
    const slot = document.createElement("i");
    piece.replaceWith(slot);
    return slot;
  });
  sanitizePages(container);
  let start = performance.now();
  for (const piece of pieces) {
    sanitizePages(piece);
    if (performance.now() - start > sliceMs) {
      await yieldTask();
      start = performance.now();
    }
  }
  pieces.forEach((piece, i) => slots[i]!.replaceWith(piece));
}
