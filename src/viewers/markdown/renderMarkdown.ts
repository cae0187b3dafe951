// Markdown to sanitised HTML, shared by the Markdown and notebook viewers.

import { Marked } from "marked";

import { assetUrl, inApp } from "../../platform";
import { hasScheme, resolveHref } from "../services/paths";
import { isDrivePath } from "./drivePath";
import { createSanitizer } from "./sanitizer";
import { createSlugger } from "./slugger";

// Both are set for the length of one synchronous renderMarkdown call.
let slug: (source: string) => string = createSlugger();
let folder: string | null = null;

const marked = new Marked({
  gfm: true,
  renderer: {
    heading({ tokens, depth, text }) {
      const inner = this.parser.parseInline(tokens);
      return `<h${depth} id="${slug(text)}">${inner}</h${depth}>\n`;
    },
  },
});

const sanitizer = createSanitizer();

// Relative pictures load from the document's folder through the local-file
// scheme; only inside the application, where that scheme exists.
sanitizer.purify.addHook("afterSanitizeAttributes", (node) => {
  if (node.nodeName !== "IMG" || folder === null || !inApp) return;
  const src = node.getAttribute("src");
  if (src && (!hasScheme(src) || isDrivePath(src))) node.setAttribute("src", assetUrl(resolveHref(folder, src)));
});

/** Renders Markdown (GitHub flavour) with pictures resolved against `dir`. */
export function renderMarkdown(text: string, dir: string | null): string {
  slug = createSlugger();
  folder = dir;
  try {
    const html = marked.parse(text, { async: false });
    return sanitizer.sanitize(html);
  } finally {
    folder = null;
  }
}
