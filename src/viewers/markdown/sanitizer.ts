// Sanitiser instances for document markup. Each caller gets an instance of
// its own, so that hooks added by one viewer never act in another.

import DOMPurify, { type Config, type DOMPurify as Purifier } from "dompurify";

import { isDrivePath } from "./drivePath";

const SLUG = /^[\p{L}\p{N}_-]+$/u;

export interface Sanitizer {
  /** The instance, for adding hooks. */
  purify: Purifier;
  /** Sanitises markup; `forbidTags` and `forbidAttr` add to what is removed. */
  sanitize(html: string, extra?: { forbidTags?: string[]; forbidAttr?: string[] }): string;
}

/**
 * The default configuration with these changes: <style> is removed (document
 * markup must not restyle the interface); heading identifiers survive even
 * when they name a document property ("links", "title"), which the default
 * configuration strips, breaking the contents menu and "#" links; links and
 * pictures that name a drive path (C:\notes\a.png), which the default takes
 * for an unknown scheme, survive so the viewer can resolve them; and, when
 * `keptPictures` is given, pictures whose address starts with it survive.
 */
export function createSanitizer(keptPictures?: string): Sanitizer {
  const purify = DOMPurify(window);
  purify.addHook("uponSanitizeAttribute", (node, data) => {
    const { attrName: name, attrValue: value } = data;
    const tag = node.nodeName;
    if (
      (name === "id" && /^H[1-6]$/.test(tag) && SLUG.test(value)) ||
      (name === "href" && tag === "A" && isDrivePath(value)) ||
      (name === "src" && tag === "IMG" && isDrivePath(value)) ||
      (name === "src" && tag === "IMG" && keptPictures && value.startsWith(keptPictures))
    ) {
      data.forceKeepAttr = true;
    }
  });
  return {
    purify,
    sanitize(html, extra = {}) {
      const config: Config = {
        FORBID_TAGS: ["style", ...(extra.forbidTags ?? [])],
        FORBID_ATTR: extra.forbidAttr ?? [],
      };
      return purify.sanitize(html, config) as string;
    },
  };
}
