import { Sparkles, Tag } from "lucide-react";

import { Icon, IconButton } from "../../components";
import { openUrl } from "../../platform";
import { type Announcement, countdownText, kindClass } from "./pick";
import "./announcements.css";

export interface AnnouncementProps {
  item: Announcement;
  now: number;
  onDismiss: () => void;
  onLater: () => void;
  onAction: () => void;
}

function Action({ item, onAction }: Pick<AnnouncementProps, "item" | "onAction">) {
  return (
    <button
      type="button"
      className="flat announce-action"
      onClick={() => {
        openUrl(item.action.url).catch((e: unknown) => console.error("open link:", e));
        onAction();
      }}
    >
      {item.action.label}
    </button>
  );
}

function Later({ onLater }: Pick<AnnouncementProps, "onLater">) {
  return (
    <button type="button" className="flat announce-later" onClick={onLater}>
      Remind me later
    </button>
  );
}

/** The announcement as a bar above the document area. */
export function AnnouncementBar({ item, now, onDismiss, onLater, onAction }: AnnouncementProps) {
  const text = item.label
    ? item.message
      ? `${item.title}. ${item.message}`
      : item.title
    : (item.message ?? "");
  const left = countdownText(item, now);
  return (
    <section className={`announce-bar ${kindClass(item.kind)}`} aria-label="Announcement">
      <Icon name={item.kind === "news" ? Sparkles : Tag} />
      <strong>{item.label || item.title}</strong>
      {text && <span className="announce-text">{text}</span>}
      <span className="announce-gap" />
      {left && <span className="announce-left">{left}</span>}
      <Action item={item} onAction={onAction} />
      <Later onLater={onLater} />
      <IconButton label="Dismiss" icon="close" align="end" onClick={onDismiss} />
    </section>
  );
}

/** The announcement as a card in the sidebar's footer. */
export function AnnouncementCard({ item, now, onDismiss, onLater, onAction }: AnnouncementProps) {
  const left = countdownText(item, now);
  return (
    <section className={`announce-card ${kindClass(item.kind)}`} aria-label="Announcement">
      <div className="announce-card-top">
        {item.label ? <span className="announce-pill">{item.label}</span> : <span />}
        <IconButton label="Dismiss" icon="close" align="end" onClick={onDismiss} />
      </div>
      <div className="announce-title">{item.title}</div>
      {item.message && <div className="announce-message">{item.message}</div>}
      {left && <span className="announce-left">{left}</span>}
      <Action item={item} onAction={onAction} />
      <Later onLater={onLater} />
    </section>
  );
}
