import { describe, expect, it } from "vitest";

import { parseMessage } from "../parseMessage";
import { addressList, attachmentName, contentIdKey, headerBlock, mailDate, shownAttachments } from "./message";

describe("message fields", () => {
  it.each([
    [undefined, ""],
    [{ name: "Ann", address: "ann@x.example" }, "Ann <ann@x.example>"],
    [[{ name: "", address: "b@x.example" }, { name: "Cy", address: "" }, { name: "", address: "" }], "b@x.example, Cy"],
    [[{ name: "Team", group: [{ name: "D", address: "d@x.example" }, { name: "", address: "e@x.example" }] }], "D <d@x.example>, e@x.example"],
  ])("address list %#", (value, text) => {
    expect(addressList(value as never)).toBe(text);
  });

  it("shows a date that does not parse as written", () => {
    expect(mailDate("sometime last week")).toBe("sometime last week");
    expect(mailDate(undefined)).toBe("");
    expect(mailDate("Tue, 1 Dec 2026 10:00:00 +0000", "en-GB")).toMatch(/Tuesday.*1 December 2026/);
  });

  it.each([
    [{ filename: "report.pdf", mimeType: "application/pdf" }, "report.pdf"],
    [{ filename: "", mimeType: "application/pdf" }, "attachment.pdf"],
    [{ filename: null, mimeType: "weird" }, "attachment.bin"],
  ])("attachment name %#", (a, name) => {
    expect(attachmentName(a)).toBe(name);
  });

  it("matches content ids without brackets, case and percent-encoding", () => {
    expect(contentIdKey("<Logo@X>")).toBe("logo@x");
    expect(contentIdKey("LOGO%40x")).toBe("logo@x");
  });
});

const CRLF = (s: string) => s.replace(/\n/g, "\r\n");

describe("parsing a message", () => {
  it("lists attachments but not inline pictures with a content id", async () => {
    const raw = CRLF(`From: Ann <ann@x.example>
To: b@x.example
Subject: Logo
MIME-Version: 1.0
Content-Type: multipart/mixed; boundary="M"

--M
Content-Type: multipart/related; boundary="R"

--R
Content-Type: text/html

<p>Hi <img src="cid:logo@x"></p>
--R
Content-Type: image/png
Content-ID: <logo@x>
Content-Transfer-Encoding: base64

iVBORw0KGgo=
--R
Content-Type: image/png
Content-Transfer-Encoding: base64

iVBORw0KGgo=
--R--
--M
Content-Type: application/pdf
Content-Disposition: attachment
Content-Transfer-Encoding: base64

JVBERi0=
--M--
`);
    const message = await parseMessage(new TextEncoder().encode(raw).buffer as ArrayBuffer);
    expect(message.subject).toBe("Logo");
    const shown = shownAttachments(message.attachments);
    expect(shown.map((a) => [attachmentName(a), a.mimeType])).toEqual([
      ["attachment.png", "image/png"],
      ["attachment.pdf", "application/pdf"],
    ]);
  });
});

describe("header block of a big message", () => {
  const enc = (s: string) => new TextEncoder().encode(s);
  const dec = (b: Uint8Array | null) => (b ? new TextDecoder().decode(b) : null);
  it.each([
    ["Subject: a\r\nFrom: b\r\n\r\nbody", "Subject: a\r\nFrom: b\r\n\r\n"],
    ["Subject: a\n\nbody", "Subject: a\n\n"],
    ["Subject: a\r\nno end", null],
  ])("%j", (raw, head) => {
    expect(dec(headerBlock(enc(raw)))).toBe(head);
  });
});
