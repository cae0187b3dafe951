// What a click on a link inside a rendered document does. The web view
// never navigates away from the interface.

import { openUrl } from "../../platform";
import { hasScheme, resolveHref } from "../services/paths";
import { isDrivePath } from "./drivePath";

export type LinkAction =
  | { kind: "anchor"; id: string }
  | { kind: "external"; url: string }
  | { kind: "document"; path: string }
  | { kind: "none" };

/**
 * Classifies a link of a document in `folder`. Markdown percent-decodes
 * "#" names (`decodeAnchor`); the notebook viewer takes them as written.
 */
export function linkAction(
  href: string,
  folder: string,
  decodeAnchor: boolean,
): LinkAction {
  if (href.startsWith("#")) {
    let id = href.slice(1);
    if (decodeAnchor) {
      try {
        id = decodeURIComponent(id);
      } catch {
        // keep the name as written
      }
    }
    return { kind: "anchor", id };
  }
  if (/^(?:https?|mailto):/i.test(href)) return { kind: "external", url: href };
  if (href !== "" && (!hasScheme(href) || isDrivePath(href))) return { kind: "document", path: resolveHref(folder, href) };
  return { kind: "none" };
}

export interface LinkContext {
  folder: string;
  decodeAnchor: boolean;
  /** Scrolls the element with this identifier into view. */
  scrollTo: (id: string) => void;
  onOpenPath: (path: string) => void;
}

/** Click handler for a rendered block: follows links the document's way. */
export function followLink(
  event: Pick<MouseEvent, "target" | "currentTarget" | "preventDefault">,
  context: LinkContext,
): void {
  const { target, currentTarget } = event;
  if (!(target instanceof Element) || !(currentTarget instanceof Node)) return;
  const link = target.closest("a[href]");
  if (!link || !currentTarget.contains(link)) return;
  event.preventDefault();
  const action = linkAction(link.getAttribute("href") ?? "", context.folder, context.decodeAnchor);
  switch (action.kind) {
    case "anchor":
      context.scrollTo(action.id);
      break;
    case "external":
      openUrl(action.url).catch((error: unknown) => {
        console.warn("Could not open the link", error);
      });
      break;
    case "document":
      context.onOpenPath(action.path);
      break;
    case "none":
      break;
  }
}
