// The OpenDocument text reader: content, page header and footer, page
// layout and the style sets that go with them, from the zip package.

import { openZip, type ZipArchive } from "../zip";
import { attr, childElements, firstChild, parseXml } from "../xml";
import { builtInStyles } from "./builtInStyles";
import { NS } from "./namespaces";
import { OdfStyles, pageLayoutOf, type PageLayout } from "./odfStyles";

export interface OdtDocument {
  /** The children of office:text; null when the file has none. */
  body: Element[] | null;
  header: Element[] | null;
  footer: Element[] | null;
  pageLayout: PageLayout;
  /** Styles for the body (content.xml's automatic styles). */
  bodyStyles: OdfStyles;
  /** Styles for the header and footer (styles.xml's automatic styles). */
  pageStyles: OdfStyles;
  /** A data: address for a picture stored in the package, else null. */
  picture(href: string): string | null;
}

const PICTURE_TYPES: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  svg: "image/svg+xml",
  webp: "image/webp",
  bmp: "image/bmp",
};

const MAX_XML = 256 * 1024 * 1024;
const MAX_PICTURE = 64 * 1024 * 1024;

function base64(bytes: Uint8Array): string {
  let text = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(text);
}

/** Throws when the package's manifest says a part is encrypted. */
export function checkNotEncrypted(zip: ZipArchive): void {
  if (!zip.has("META-INF/manifest.xml")) return;
  const text = zip.text("META-INF/manifest.xml", { maxBytes: MAX_XML });
  if (/encryption-data/.test(text)) throw new Error("This document is protected by a password.");
}

/** A picture stored inside the package as a data: address. */
export function packagePicture(zip: ZipArchive, href: string): string | null {
  if (/^[a-z][a-z0-9+.-]*:/i.test(href)) return /^https:/i.test(href) ? href : null;
  const name = href.replace(/^\.\//, "");
  const entry = zip.find(name);
  if (!entry) return null;
  const type = PICTURE_TYPES[name.split(".").pop()?.toLowerCase() ?? ""];
  if (!type) return null;
  try {
    return `data:${type};base64,${base64(zip.read(entry, { maxBytes: MAX_PICTURE }))}`;
  } catch {
    return null;
  }
}

function masterPage(styles: Document | null): Element | null {
  if (!styles) return null;
  const master = firstChild(styles.documentElement, "master-styles", NS.office);
  if (!master) return null;
  const pages = childElements(master, "master-page", NS.style);
  return pages.find((p) => attr(p, "name", NS.style) === "Standard") ?? pages[0] ?? null;
}

function partOf(page: Element | null, name: "header" | "footer"): Element[] | null {
  const part = page ? firstChild(page, name, NS.style) : null;
  if (!part || attr(part, "display", NS.style) === "false") return null;
  return childElements(part);
}

export function readOdt(bytes: Uint8Array): OdtDocument {
  const zip = openZip(bytes);
  checkNotEncrypted(zip);
  if (!zip.has("content.xml")) throw new Error("This is not an OpenDocument text file.");
  const content = parseXml(zip.text("content.xml", { maxBytes: MAX_XML }));
  const styles = zip.has("styles.xml") ? parseXml(zip.text("styles.xml", { maxBytes: MAX_XML })) : null;

  const section = (doc: Document | null, name: string) => (doc ? firstChild(doc.documentElement, name, NS.office) : null);
  const common = section(styles, "styles");
  const fonts = [section(styles, "font-face-decls"), section(content, "font-face-decls")];
  const named = [builtInStyles(), common];
  const bodyStyles = new OdfStyles([...fonts, ...named, section(content, "automatic-styles")]);
  const pageStyles = new OdfStyles([...fonts, ...named, section(styles, "automatic-styles")]);

  const officeBody = section(content, "body");
  const text = officeBody ? firstChild(officeBody, "text", NS.office) : null;
  if (officeBody && !text) throw new Error("This is not an OpenDocument text file.");

  const page = masterPage(styles);
  const layoutName = page ? attr(page, "page-layout-name", NS.style) : null;
  const layout =
    childElements(section(styles, "automatic-styles") ?? content, "page-layout", NS.style).find(
      (l) => attr(l, "name", NS.style) === layoutName,
    ) ?? null;

  const pictures = new Map<string, string | null>();
  return {
    body: text ? childElements(text) : null,
    header: partOf(page, "header"),
    footer: partOf(page, "footer"),
    pageLayout: pageLayoutOf(layout),
    bodyStyles,
    pageStyles,
    picture(href) {
      if (!pictures.has(href)) pictures.set(href, packagePicture(zip, href));
      return pictures.get(href) ?? null;
    },
  };
}
