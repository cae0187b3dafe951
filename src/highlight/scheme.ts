// The colour scheme that colouring follows: the document element's
// data-theme ("dark" or anything else, which counts as light).

import { useSyncExternalStore } from "react";

import type { Scheme } from "./grammars";

export function currentScheme(): Scheme {
  return document.documentElement.getAttribute("data-theme") === "dark"
    ? "dark"
    : "light";
}

function subscribe(onChange: () => void): () => void {
  const observer = new MutationObserver(onChange);
  observer.observe(document.documentElement, {
    attributes: true,
    attributeFilter: ["data-theme"],
  });
  return () => observer.disconnect();
}

/** The current scheme; re-renders when the appearance changes it. */
export function useScheme(): Scheme {
  return useSyncExternalStore(subscribe, currentScheme, () => "light");
}
