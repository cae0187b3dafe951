// The window's one colouring engine with its grammars and themes, all
// loaded on first need and kept for the window's life.

import type { HighlighterCore } from "shiki/core";

import { GRAMMARS, THEMES, type Scheme } from "./grammars";

export type { Scheme };

let engine: Promise<HighlighterCore> | undefined;

function startEngine(): Promise<HighlighterCore> {
  engine ??= (async () => {
    // The page's policy forbids eval but not regular expressions, so the
    // grammars run on the script engine's own regular expressions; the
    // forgiving mode skips a pattern it cannot translate.
    const [{ createHighlighterCore }, { createJavaScriptRegexEngine }] =
      await Promise.all([import("shiki/core"), import("shiki/engine/javascript")]);
    return createHighlighterCore({
      themes: [],
      langs: [],
      engine: createJavaScriptRegexEngine({ forgiving: true }),
    });
  })();
  return engine;
}

const loads = new Map<string, Promise<void>>();

/** Runs a load once per key; a failed load is forgotten so it is retried. */
function loadOnce(key: string, load: () => Promise<void>): Promise<void> {
  let pending = loads.get(key);
  if (!pending) {
    pending = load();
    loads.set(key, pending);
    pending.catch(() => {
      if (loads.get(key) === pending) loads.delete(key);
    });
  }
  return pending;
}

export const THEME_NAMES: Record<Scheme, string> = {
  light: "github-light",
  dark: "github-dark",
};

/**
 * The engine ready for a language and scheme, or null when the language has
 * no grammar. Rejects when the engine, the grammar or the theme cannot load.
 */
export async function loadFor(
  language: string,
  scheme: Scheme,
): Promise<HighlighterCore | null> {
  const grammar = Object.hasOwn(GRAMMARS, language) ? GRAMMARS[language] : undefined;
  if (!grammar) return null;
  const highlighter = await startEngine();
  await Promise.all([
    loadOnce(`theme:${scheme}`, async () => {
      await highlighter.loadTheme((await THEMES[scheme]()).default);
    }),
    loadOnce(`lang:${language}`, async () => {
      await highlighter.loadLanguage(...(await grammar()).default);
    }),
  ]);
  return highlighter;
}
