// What a plain click on a link inside a rendered document page does.

import { linkAction, type LinkAction } from "../markdown/documentLinks";

/**
 * The local path a file: address names, percent-decoded; null when it cannot
 * be parsed or names another machine (a share the document chose).
 */
export function fileUrlPath(href: string): string | null {
  let url: URL;
  try {
    url = new URL(href);
  } catch {
    return null;
  }
  if (url.protocol !== "file:") return null;
  if (url.hostname !== "" && url.hostname.toLowerCase() !== "localhost") return null;
  let path: string;
  try {
    path = decodeURIComponent(url.pathname);
  } catch {
    return null;
  }
  // file:///C:/Docs/a.docx names C:/Docs/a.docx
  return /^\/[a-z]:[\\/]/i.test(path) ? path.slice(1) : path;
}

/** Classifies a link of a document kept in `folder`. */
export function pageLinkAction(href: string, folder: string): LinkAction {
  if (/^file:/i.test(href)) {
    const path = fileUrlPath(href);
    return path ? { kind: "document", path } : { kind: "none" };
  }
  return linkAction(href, folder, true);
}
