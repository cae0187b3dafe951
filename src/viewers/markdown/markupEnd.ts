// Where a piece of markup stops being whole: raw HTML from a document may
// leave a tag, a comment, the text of a <textarea> or an element unfinished,
// which the web view's parser then continues into whatever markup follows.
// Elements are followed the simple way (an end tag closes the nearest open
// element of its name), with the parser's rules for what closes a <p> or a
// list item, so an element may count as open where the parser closed it.

const SPACE = /[\t\n\f\r ]/;
const LETTER = /[A-Za-z]/;
const TAG_NAME = /[^\t\n\f\r />]*/y;
/** Elements whose content is text up to their own end tag. */
const TEXT_ELEMENTS = new Set(["script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"]);

const VOID = new Set(
  ["area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"].concat(
    ["basefont", "bgsound", "frame", "keygen"],
  ),
);
/** Start tags that close an open <p> first. */
const CLOSES_P = new Set(
  "address article aside blockquote center details dialog dir div dl fieldset figcaption figure footer header hgroup h1 h2 h3 h4 h5 h6 hr li dd dt listing main menu nav ol p pre search section summary ul xmp form".split(
    " ",
  ),
);
/** Elements past which a start tag does not look for a <p> or list item to close. */
const SCOPE = new Set(["table", "td", "th", "caption", "button", "object", "template", "marquee", "applet", "svg", "math"]);
/** What each start tag closes first, when open within its scope. */
const CLOSES: Record<string, { names: string[]; bounds: string[] }> = {
  li: { names: ["li"], bounds: ["ol", "ul"] },
  dt: { names: ["dt", "dd"], bounds: ["dl"] },
  dd: { names: ["dt", "dd"], bounds: ["dl"] },
};

interface Open {
  name: string;
  at: number;
}

/** Closes the nearest open element named in `names`, unless a bound comes first. */
function closeNearest(open: Open[], names: string[], bounds: string[] = []): void {
  for (let k = open.length - 1; k >= 0; k--) {
    const name = open[k]!.name;
    if (names.includes(name)) {
      open.length = k;
      return;
    }
    if (SCOPE.has(name) || bounds.includes(name)) return;
  }
}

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
 * text element left unfinished at its end, or of the first element still
 * open there; its length when nothing is.
 */
export function unfinishedFrom(html: string): number {
  const open: Open[] = [];
  const stop = (at: number) => Math.min(at, open[0]?.at ?? at);
  for (let i = 0; ; ) {
    const lt = html.indexOf("<", i);
    if (lt === -1) return stop(html.length);
    const rest = html.length - lt;
    const next = html[lt + 1];
    if (next === undefined) return stop(lt);
    if (next === "!" && html.startsWith("<!--", lt)) {
      if (html.startsWith("<!-->", lt) || html.startsWith("<!--->", lt)) {
        i = lt + (html[lt + 4] === ">" ? 5 : 6);
        continue;
      }
      const ends = [html.indexOf("-->", lt + 4), html.indexOf("--!>", lt + 4)].filter((n) => n !== -1);
      if (ends.length === 0) return stop(lt);
      i = Math.min(...ends) + (html.startsWith("-->", Math.min(...ends)) ? 3 : 4);
      continue;
    }
    // "<!", "<!-" at the very end may still become a comment
    if (next === "!" && rest < 4 && "<!--".startsWith(html.slice(lt))) return stop(lt);
    const endTag = next === "/";
    if (next === "!" || next === "?" || (endTag && html[lt + 2] !== undefined && !LETTER.test(html[lt + 2]!))) {
      if (endTag && html[lt + 2] === ">") {
        i = lt + 3;
        continue;
      }
      const close = html.indexOf(">", lt + 2);
      if (close === -1) return stop(lt);
      i = close + 1;
      continue;
    }
    if (endTag && html[lt + 2] === undefined) return stop(lt);
    const nameAt = endTag ? lt + 2 : lt + 1;
    if (!LETTER.test(html[nameAt]!)) {
      i = lt + 1;
      continue;
    }
    const end = tagEnd(html, nameAt);
    if (end === -1) return stop(lt);
    i = end;
    TAG_NAME.lastIndex = nameAt;
    const name = TAG_NAME.exec(html)![0].toLowerCase();
    if (endTag) {
      closeNearest(open, [name]);
      continue;
    }
    if (name === "plaintext") return stop(lt);
    if (TEXT_ELEMENTS.has(name)) {
      const closing = new RegExp(`</${name}(?=[\\t\\n\\f\\r />])`, "gi");
      closing.lastIndex = end;
      const found = closing.exec(html);
      if (!found) return stop(lt);
      i = found.index;
      continue;
    }
    if (CLOSES_P.has(name)) closeNearest(open, ["p"]);
    const closes = CLOSES[name];
    if (closes) closeNearest(open, closes.names, closes.bounds);
    const foreign = name === "svg" || name === "math" || open.some((o) => o.name === "svg" || o.name === "math");
    if (VOID.has(name) || (foreign && html[end - 2] === "/")) continue;
    open.push({ name, at: lt });
  }
}
