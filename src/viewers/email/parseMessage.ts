import type { MailMessage } from "./parse/message";

/** Parses a message with the MIME parser, loaded on first use. */
export async function parseMessage(bytes: ArrayBuffer): Promise<MailMessage> {
  const { default: PostalMime } = await import("postal-mime");
  const email = await PostalMime.parse(bytes, { attachmentEncoding: "arraybuffer" });
  return {
    subject: email.subject,
    from: email.from,
    to: email.to,
    cc: email.cc,
    date: email.date,
    html: email.html,
    text: email.text,
    attachments: email.attachments.map((a) => ({
      filename: a.filename,
      mimeType: a.mimeType,
      contentId: a.contentId,
      related: a.related,
      content: a.content,
    })),
  };
}
