// Where a piece of markup stops being whole: raw HTML from a document may
// leave a tag, a comment or the text of a <textarea> unfinished, which the
// web view's parser then continues into whatever markup follows.

const SPACE = /[\t\n\f\r ]/;
const LETTER = /[A-Za-z]/;
/** Elements whose content is text up to their own end tag. */
const TEXT_ELEMENTS = new Set(["script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"]);

/** States of the parser inside a tag. */
const Tag = {
  Name: 0,
  BeforeAttribute: 1,
  Attribute: 2,
  AfterAttribute: 3,
  BeforeValue: 4,
  Double: 5,
  Single: 6,
  Unquoted: 7,
  AfterValue: 8,
  Slash: 9,
} as const;

/** The index after the ">" that ends the tag whose name starts at `from`, or -1. */
function tagEnd(html: string, from: number): number {
  let state: number = Tag.Name;
  for (let i = from; i < html.length; i++) {
    const c = html[i]!;
    const space = SPACE.test(c);
    switch (state) {
      case Tag.Double:
        if (c === '"') state = Tag.AfterValue;
        continue;
      case Tag.Single:
        if (c === "'") state = Tag.AfterValue;
        continue;
      case Tag.BeforeValue:
        if (c === ">") return i + 1;
        if (c === '"') state = Tag.Double;
        else if (c === "'") state = Tag.Single;
        else if (!space) state = Tag.Unquoted;
        continue;
      case Tag.Unquoted:
        if (c === ">") return i + 1;
        if (space) state = Tag.BeforeAttribute;
        continue;
      default:
        if (c === ">") return i + 1;
        if (c === "/" && state !== Tag.Slash) state = Tag.Slash;
        else if (space) state = state === Tag.Attribute || state === Tag.AfterAttribute ? Tag.AfterAttribute : Tag.BeforeAttribute;
        else if (c === "=" && (state === Tag.Attribute || state === Tag.AfterAttribute)) state = Tag.BeforeValue;
        else if (state !== Tag.Name) state = Tag.Attribute;
    }
  }
  return -1;
}

/**
 * The index where `html` stops being whole: the start of a tag, comment or
 * text element left unfinished at its end, or its length when nothing is.
 */
export function unfinishedFrom(html: string): number {
  for (let i = 0; ; ) {
    const lt = html.indexOf("<", i);
    if (lt === -1) return html.length;
    const rest = html.length - lt;
    const next = html[lt + 1];
    if (next === undefined) return lt;
    if (next === "!" && html.startsWith("<!--", lt)) {
      if (html.startsWith("<!-->", lt) || html.startsWith("<!--->", lt)) {
        i = lt + (html[lt + 4] === ">" ? 5 : 6);
        continue;
      }
      const ends = [html.indexOf("-->", lt + 4), html.indexOf("--!>", lt + 4)].filter((n) => n !== -1);
      if (ends.length === 0) return lt;
      i = Math.min(...ends) + (html.startsWith("-->", Math.min(...ends)) ? 3 : 4);
      continue;
    }
    // "<!", "<!-" at the very end may still become a comment
    if (next === "!" && rest < 4 && "<!--".startsWith(html.slice(lt))) return lt;
    const endTag = next === "/";
    if (next === "!" || next === "?" || (endTag && html[lt + 2] !== undefined && !LETTER.test(html[lt + 2]!))) {
      if (endTag && html[lt + 2] === ">") {
        i = lt + 3;
        continue;
      }
      const close = html.indexOf(">", lt + 2);
      if (close === -1) return lt;
      i = close + 1;
      continue;
    }
    if (endTag && html[lt + 2] === undefined) return lt;
    const nameAt = endTag ? lt + 2 : lt + 1;
    if (!LETTER.test(html[nameAt]!)) {
      i = lt + 1;
      continue;
    }
    const end = tagEnd(html, nameAt);
    if (end === -1) return lt;
    i = end;
    if (endTag) continue;
    const name = /^[^\t\n\f\r />]+/.exec(html.slice(nameAt, nameAt + 12))![0].toLowerCase();
    if (name === "plaintext") return lt;
    if (!TEXT_ELEMENTS.has(name)) continue;
    const closing = new RegExp(`</${name}(?=[\\t\\n\\f\\r />])`, "gi");
    closing.lastIndex = end;
    const found = closing.exec(html);
    if (!found) return lt;
    i = found.index;
  }
}
