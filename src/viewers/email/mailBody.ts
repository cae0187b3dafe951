// The message body: sanitised HTML with pictures of the message put in and,
// until the user allows them, everything that would load from the web held
// back (pictures, backgrounds, style addresses, SVG links).

import type { Config } from "dompurify";

import { createSanitizer } from "../markdown/sanitizer";
import { contentIdKey } from "./parse/message";
import { holdCss, isRemoteAddress, isRemoteSrcset } from "./parse/remoteContent";

const FORBID_TAGS = [
  "script", "iframe", "frame", "object", "embed", "form", "input", "button",
  "textarea", "select", "link", "meta", "base", "audio", "video",
];

// Attributes through which an element other than a link can load an address.
const ADDRESS_ATTRIBUTES = ["src", "href", "xlink:href", "poster", "lowsrc", "dynsrc", "data", "action", "formaction"];

let instance: ReturnType<typeof createSanitizer> | null = null;
const sanitizer = () => (instance ??= createSanitizer());

/** Sanitises the HTML body into a fragment of an inert document. */
export function sanitizeMailHtml(html: string): DocumentFragment {
  const config: Config & { RETURN_DOM_FRAGMENT: true } = {
    RETURN_DOM_FRAGMENT: true,
    FORCE_BODY: true,
    ADD_TAGS: ["style"],
    FORBID_TAGS,
  };
  return sanitizer().purify.sanitize(html, config) ?? document.createDocumentFragment();
}

const isLink = (el: Element) => el.localName === "a" || el.localName === "area";

/**
 * Puts the message's own pictures in and, unless `remote`, holds back every
 * web address. Answers how many elements were held back.
 */
export function prepareBody(
  root: DocumentFragment | Element,
  pictures: ReadonlyMap<string, string>,
  remote: boolean,
): number {
  let held = 0;
  for (const img of root.querySelectorAll("img")) {
    const src = img.getAttribute("src") ?? "";
    if (/^\s*cid:/i.test(src)) img.setAttribute("src", pictures.get(contentIdKey(src.trim().slice(4))) ?? "");
  }
  if (remote) return 0;

  for (const el of root.querySelectorAll("*")) {
    let hold = false;
    if (el.hasAttribute("background")) {
      el.removeAttribute("background");
      hold = true;
    }
    const srcset = el.getAttribute("srcset");
    if (srcset !== null && isRemoteSrcset(srcset)) {
      el.removeAttribute("srcset");
      hold = true;
    }
    for (const name of ADDRESS_ATTRIBUTES) {
      if (name === "href" && isLink(el)) continue;
      for (const a of [...el.attributes]) {
        if (a.name.toLowerCase() !== name && !(name === "href" && a.localName === "href")) continue;
        if (isRemoteAddress(a.value)) {
          el.removeAttributeNode(a);
          hold = true;
        }
      }
    }
    if (hold && el.localName === "img") el.classList.add("mail-held");
    const style = el.getAttribute("style");
    if (style !== null) {
      const safe = holdCss(style);
      if (safe !== null) {
        el.setAttribute("style", safe);
        hold = true;
      }
    }
    if (el.localName === "style") {
      const safe = holdCss(el.textContent ?? "");
      if (safe !== null) {
        el.textContent = safe;
        hold = true;
      }
    }
    if (hold) held++;
  }
  return held;
}

export const MAIL_RULES = `
:host { display: block; }
.mail-body { color: #1d1d1f; background: white; padding: 20px; font: 15px/1.5 -apple-system, system-ui, sans-serif; overflow-wrap: anywhere; }
.mail-body img { max-width: 100%; height: auto; }
.mail-held { display: inline-block; min-width: 24px; min-height: 24px; background: rgba(127,127,127,.15); }
.mail-text { white-space: pre-wrap; font: inherit; margin: 0; }
a { color: #0b63d1; }
`;
