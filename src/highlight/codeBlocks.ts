// Colours the fenced code blocks of rendered documents in place.

import { useEffect, useRef, type RefObject } from "react";

import { colourBlock } from "./colour";
import type { Scheme } from "./grammars";
import { languageForFence } from "./languages";

/** The language named by a code element's "language-<name>" class. */
export function blockLanguage(code: Element): string | undefined {
  const match = /(?:^|\s)language-(\S+)/.exec(code.getAttribute("class") ?? "");
  return match?.[1] ? languageForFence(match[1]) : undefined;
}

/**
 * Colours every <pre><code class="language-…"> in the container. A block's
 * answer is applied only while `current` still reads true.
 */
export async function colourCodeBlocks(
  container: ParentNode,
  scheme: Scheme,
  current: () => boolean = () => true,
): Promise<void> {
  const blocks = Array.from(container.querySelectorAll("pre > code"));
  await Promise.all(
    blocks.map(async (code) => {
      const language = blockLanguage(code);
      if (!language) return;
      try {
        const html = await colourBlock(code.textContent ?? "", language, scheme);
        if (html && current()) code.innerHTML = html;
      } catch (error) {
        console.warn("Could not colour a code block", error);
      }
    }),
  );
}

/**
 * Runs the code-block colouring after each rendering of `content` and again
 * when the scheme changes; an older run's answers are dropped.
 */
export function useCodeBlockColouring(
  ref: RefObject<HTMLElement | null>,
  content: unknown,
  scheme: Scheme,
): void {
  const run = useRef(0);
  useEffect(() => {
    const container = ref.current;
    const mine = ++run.current;
    if (container) void colourCodeBlocks(container, scheme, () => run.current === mine);
    return () => {
      run.current++;
    };
  }, [ref, content, scheme]);
}
