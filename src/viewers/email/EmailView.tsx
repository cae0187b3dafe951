import { ImageOff, Paperclip } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";

import { Icon } from "../../components";
import { errorText, invoke, openUrl } from "../../platform";
import { countLabel } from "../services/countLabel";
import { useStatistics } from "../services/contexts";
import { useByteLoader } from "../services/loaders";
import { formatSize } from "../services/paths";
import { FailureView, LoadingView } from "../services/ViewerMessages";
import { useViewState } from "../services/viewState";
import type { ViewerProps } from "../types";
import { MAIL_RULES, prepareBody, sanitizeMailHtml } from "./mailBody";
import { parseMail } from "./mailClient";
import {
  addressList,
  attachmentBytes,
  attachmentName,
  contentIdKey,
  headerBlock,
  mailDate,
  shownAttachments,
  type MailAttachment,
  type MailMessage,
} from "./parse/message";
import "./email.css";

type Parsed = { state: "loading"; head?: MailMessage } | { state: "ready"; message: MailMessage } | { state: "error"; message: string };

/** Saves an attachment to the scratch folder and answers the saved path. */
export function saveAttachment(a: MailAttachment): Promise<string> {
  return invoke<string>("save_part", attachmentBytes(a), {
    headers: { "x-name": encodeURIComponent(attachmentName(a)) },
  });
}

export function EmailView({ doc, onOpenPath }: ViewerProps) {
  const load = useByteLoader(doc);
  const [parsed, setParsed] = useState<Parsed>({ state: "loading" });

  useEffect(() => {
    if (load.state === "loading") return;
    if (load.state === "error") {
      setParsed({ state: "error", message: load.message });
      return;
    }
    let current = true;
    // A big message shows its header while the rest is parsed.
    const head = load.value.byteLength > BIG_MESSAGE ? headerBlock(new Uint8Array(load.value)) : null;
    if (head) {
      void import("./parseMessage")
        .then(({ parseMessage }) => parseMessage(head.slice().buffer))
        .then(
          (message) => current && setParsed((p) => (p.state === "loading" ? { state: "loading", head: message } : p)),
          () => {},
        );
    }
    parseMail(load.value).then(
      (message) => current && setParsed({ state: "ready", message }),
      (reason: unknown) =>
        current && setParsed({ state: "error", message: `This email could not be read. ${errorText(reason)}` }),
    );
    return () => {
      current = false;
    };
  }, [load]);

  const attachments = parsed.state === "ready" ? shownAttachments(parsed.message.attachments) : [];
  useStatistics(doc, attachments.length ? [countLabel(attachments.length, "attachment")] : []);

  if (parsed.state === "loading") {
    if (!parsed.head) return <LoadingView />;
    return (
      <div className="mail-view">
        <header className="mail-head">
          <MailHeader message={parsed.head} />
        </header>
        <LoadingView />
      </div>
    );
  }
  if (parsed.state === "error") return <FailureView message={parsed.message} />;
  return <MessageView doc={doc} message={parsed.message} attachments={attachments} onOpenPath={onOpenPath} />;
}

const BIG_MESSAGE = 2 * 1024 * 1024;

function MailHeader({ message }: { message: MailMessage }) {
  const rows = [
    ["From", addressList(message.from)],
    ["To", addressList(message.to)],
    ["Cc", addressList(message.cc)],
    ["Date", mailDate(message.date)],
  ].filter(([, value]) => value !== "");
  return (
    <>
      <h2>{message.subject || "(No subject)"}</h2>
      <dl>
        {rows.map(([label, value]) => (
          <div key={label}>
            <dt>{label}</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
    </>
  );
}

function MessageView({
  doc,
  message,
  attachments,
  onOpenPath,
}: {
  doc: ViewerProps["doc"];
  message: MailMessage;
  attachments: MailAttachment[];
  onOpenPath: (path: string) => void;
}) {
  const [remote, setRemote] = useViewState(doc, "remote", false);
  const [held, setHeld] = useState(0);
  const [problem, setProblem] = useState<string | null>(null);
  const host = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const el = host.current;
    if (!el) return;
    const root = el.shadowRoot ?? el.attachShadow({ mode: "open" });
    const urls: string[] = [];
    const pictures = new Map<string, string>();
    for (const a of message.attachments) {
      if (!a.contentId || typeof a.content === "string") continue;
      const url = URL.createObjectURL(new Blob([attachmentBytes(a) as BlobPart], { type: a.mimeType }));
      urls.push(url);
      pictures.set(contentIdKey(a.contentId), url);
    }
    const body = document.createElement("div");
    body.className = "mail-body";
    let count = 0;
    if (message.html) {
      const fragment = sanitizeMailHtml(message.html);
      count = prepareBody(fragment, pictures, remote);
      body.append(fragment);
    } else {
      const pre = document.createElement("pre");
      pre.className = "mail-text";
      pre.textContent = message.text ?? "";
      body.append(pre);
    }
    const style = document.createElement("style");
    style.textContent = MAIL_RULES;
    root.replaceChildren(style, body);
    setHeld(count);

    const onClick = (event: Event) => {
      const mouse = event as MouseEvent;
      const anchor = mouse.target instanceof Element ? mouse.target.closest("a") : null;
      if (!anchor) return;
      mouse.preventDefault();
      if (mouse.type !== "click" || mouse.button !== 0) return;
      const href = anchor.getAttribute("href") ?? "";
      if (/^(?:https?|mailto):/i.test(href)) {
        openUrl(href).catch((e: unknown) => console.warn("Could not open the link", e));
      }
    };
    root.addEventListener("click", onClick);
    root.addEventListener("auxclick", onClick);
    return () => {
      root.removeEventListener("click", onClick);
      root.removeEventListener("auxclick", onClick);
      for (const url of urls) URL.revokeObjectURL(url);
    };
  }, [message, remote]);

  const open = useCallback(
    (a: MailAttachment) => {
      setProblem(null);
      saveAttachment(a).then(onOpenPath, (reason: unknown) =>
        setProblem(`Could not open the attachment. ${errorText(reason)}`),
      );
    },
    [onOpenPath],
  );

  return (
    <div className="mail-view">
      <header className="mail-head">
        <MailHeader message={message} />
        {attachments.length > 0 && (
          <ul className="mail-attachments">
            {attachments.map((a, i) => (
              <li key={i}>
                <button type="button" className="mail-attachment" onClick={() => open(a)}>
                  <Icon name={Paperclip} size={14} />
                  <span>{a.filename || a.mimeType}</span>
                  {typeof a.content !== "string" && <small>{formatSize(a.content.byteLength)}</small>}
                </button>
              </li>
            ))}
          </ul>
        )}
        {problem && (
          <p className="mail-problem" role="alert">
            {problem}
          </p>
        )}
      </header>
      {held > 0 && !remote && (
        <div className="mail-remote">
          <Icon name={ImageOff} size={14} />
          <span>Pictures from the web are hidden, so the sender can't tell you opened this.</span>
          <button type="button" className="flat" onClick={() => setRemote(true)}>
            Show pictures
          </button>
        </div>
      )}
      <div className="mail-scroll">
        <div ref={host} />
      </div>
    </div>
  );
}
