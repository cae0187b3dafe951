import { ExternalLink } from "lucide-react";
import type { MouseEvent } from "react";

import { Icon, Popover } from "../components";
import { openUrl } from "../platform";
import { HELP_LINKS, privacyPage, siteUrl } from "./siteLinks";
import type { TelemetryStatus } from "./telemetryStatus";

export interface HelpPopoverProps {
  open: boolean;
  onClose: () => void;
  telemetry: TelemetryStatus | null;
  setTelemetry: (on: boolean) => void;
}

const openInBrowser = (url: string) =>
  openUrl(url).catch((e: unknown) => console.error("open link:", e));

export function HelpPopover(p: HelpPopoverProps) {
  const follow = (url: string, close: boolean) => (e: MouseEvent) => {
    e.preventDefault();
    if (close) p.onClose();
    void openInBrowser(url);
  };
  return (
    <Popover open={p.open} onClose={p.onClose} label="Help" className="help">
      <div className="section-label">Help</div>
      <nav aria-label="Help">
        {HELP_LINKS.map((l) => (
          <a
            key={l.path}
            href={siteUrl(l.path)}
            onClick={follow(siteUrl(l.path), true)}
          >
            {l.label}
            <Icon name={ExternalLink} size={14} />
          </a>
        ))}
      </nav>
      {p.telemetry?.available && (
        <>
          <div className="section-label">Privacy</div>
          <label className="stats-switch">
            <input
              type="checkbox"
              role="switch"
              checked={p.telemetry.on}
              onChange={(e) => p.setTelemetry(e.currentTarget.checked)}
            />
            Send anonymous usage stats
          </label>
          <a href={privacyPage()} onClick={follow(privacyPage(), false)}>
            What is sent
          </a>
        </>
      )}
    </Popover>
  );
}
