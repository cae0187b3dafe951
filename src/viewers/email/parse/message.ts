// What the e-mail view shows of a parsed message: address lists, the date,
// which attachments are listed and the names they are saved under.

export interface MailAddress {
  name?: string;
  address?: string;
  group?: MailAddress[];
}

export interface MailAttachment {
  filename: string | null;
  mimeType: string;
  contentId?: string;
  related?: boolean;
  content: ArrayBuffer | Uint8Array | string;
}

export interface MailMessage {
  subject?: string;
  from?: MailAddress | MailAddress[];
  to?: MailAddress | MailAddress[];
  cc?: MailAddress | MailAddress[];
  date?: string;
  html?: string;
  text?: string;
  attachments: MailAttachment[];
}

/** "Name <address>" for each address, groups replaced by their members, joined with ", ". */
export function addressList(value: MailAddress | MailAddress[] | undefined | null): string {
  const list = value == null ? [] : Array.isArray(value) ? value : [value];
  const flat = list.flatMap((a) => (a.group ? a.group : [a]));
  return flat
    .map((a) => {
      const name = a.name?.trim() ?? "";
      const address = a.address?.trim() ?? "";
      return name && address ? `${name} <${address}>` : name || address;
    })
    .filter(Boolean)
    .join(", ");
}

/** The date in the user's locale, or the text as written when it does not parse. */
export function mailDate(text: string | undefined, locale?: string): string {
  if (!text) return "";
  const date = new Date(text);
  if (Number.isNaN(date.getTime())) return text;
  return date.toLocaleString(locale, { dateStyle: "full", timeStyle: "short" });
}

/** Attachments that are listed: all but inline pictures of the HTML body. */
export function shownAttachments(list: readonly MailAttachment[]): MailAttachment[] {
  return list.filter((a) => !(a.related && a.contentId));
}

/** The name an attachment is saved under. */
export function attachmentName(a: Pick<MailAttachment, "filename" | "mimeType">): string {
  if (a.filename) return a.filename;
  const slash = a.mimeType.indexOf("/");
  return `attachment.${slash >= 0 ? a.mimeType.slice(slash + 1) : "bin"}`;
}

/** The attachment's bytes; a text content is encoded as UTF-8. */
export function attachmentBytes(a: Pick<MailAttachment, "content">): Uint8Array {
  const c = a.content;
  if (typeof c === "string") return new TextEncoder().encode(c);
  return c instanceof Uint8Array ? c : new Uint8Array(c);
}

/** A content id without angle brackets, lower-cased, for matching cid: addresses. */
export function contentIdKey(id: string): string {
  let key = id.trim().replace(/^</, "").replace(/>$/, "");
  try {
    key = decodeURIComponent(key);
  } catch {
    // keep as written
  }
  return key.toLowerCase();
}

/**
 * The header block of a raw message (up to and with its blank line), when it
 * ends within `limit` bytes; null otherwise.
 */
export function headerBlock(bytes: Uint8Array, limit = 256 * 1024): Uint8Array | null {
  const end = Math.min(bytes.length, limit);
  for (let i = 0; i + 1 < end; i++) {
    if (bytes[i] !== 10) continue;
    if (bytes[i + 1] === 10) return bytes.subarray(0, i + 2);
    if (bytes[i + 1] === 13 && bytes[i + 2] === 10) return bytes.subarray(0, i + 3);
  }
  return null;
}
