// Tells addresses that would fetch from the web apart from those that stay
// inside the message (cid:, data:, blob:) or inside the program (relative).

const BASE = "https://held.invalid/";
const LOCAL_SCHEMES = new Set(["cid:", "data:", "blob:"]);

/** True when loading `value` as an address could reach another machine. */
export function isRemoteAddress(value: string): boolean {
  const trimmed = value.trim();
  if (trimmed === "") return false;
  let url: URL;
  try {
    url = new URL(trimmed, BASE);
  } catch {
    // what the parser refuses, the web view cannot fetch either
    return false;
  }
  if (LOCAL_SCHEMES.has(url.protocol)) return false;
  return !(url.protocol === "https:" && url.host === "held.invalid");
}

/** True when any candidate address of a srcset is remote. */
export function isRemoteSrcset(value: string): boolean {
  return value.split(",").some((candidate) => isRemoteAddress(candidate.trim().split(/\s+/)[0] ?? ""));
}

/** The CSS text with comments removed and escapes decoded. */
export function decodeCss(text: string): string {
  return text
    .replace(/\/\*[\s\S]*?(?:\*\/|$)/g, "")
    .replace(/\\(?:([0-9a-f]{1,6})[ \t\n\r\f]?|\r\n|([\s\S]))/gi, (_m, hex: string | undefined, ch: string | undefined) => {
      if (hex) {
        const code = parseInt(hex, 16);
        return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : "\ufffd";
      }
      return ch === undefined || ch === "\n" || ch === "\r" || ch === "\f" ? "" : ch;
    });
}

const URL_TOKEN = /url\(\s*(?:"([^"]*)"|'([^']*)'|([^)]*?))\s*\)/gi;
const STRING = /"([^"]*)"|'([^']*)'/g;
// A string that names a web address (image-set("..."), @import "...").
const WEB_STRING = /^\s*(?:(?:https?|ftp|wss?):|[\\/]{2})/i;

/**
 * CSS with every remote address replaced: url(...) by none, address strings
 * by empty strings. Answers null when the text has none (left as written).
 */
export function holdCss(text: string): string | null {
  if (!/url|\/\/|\\|:/i.test(text)) return null;
  const decoded = decodeCss(text);
  let held = false;
  const noUrls = decoded.replace(URL_TOKEN, (whole, a?: string, b?: string, c?: string) => {
    const value = a ?? b ?? c ?? "";
    if (!isRemoteAddress(value)) return whole;
    held = true;
    return "none";
  });
  const out = noUrls.replace(STRING, (whole, a?: string, b?: string) => {
    const value = a ?? b ?? "";
    if (!WEB_STRING.test(value.replace(/[\t\n\r]/g, ""))) return whole;
    held = true;
    return '""';
  });
  return held ? out : null;
}
