import { ChartNoAxesColumn } from "lucide-react";
import type { MouseEvent } from "react";

import { Icon } from "../components";
import type { TelemetryStatus } from "../chrome/telemetryStatus";
import { privacyPage } from "../chrome/siteLinks";
import { openUrl } from "../platform";
import { dismissTelemetryNotice, setTelemetry } from "./seams/usage";

export interface UsageBannerProps {
  status: TelemetryStatus;
  setStatus: (status: TelemetryStatus) => void;
}

const QUESTION =
  "Help improve Quillfern by sending anonymous usage stats? They never include your files or their names. ";
const NOTICE = "Quillfern sends anonymous usage stats, never your files or their names. ";

/** The usage statistics notice (new installation) or question (older one). */
export function UsageBanner({ status, setStatus }: UsageBannerProps) {
  const answer = (call: () => Promise<TelemetryStatus>) => () => {
    call().then(setStatus, (e: unknown) => console.warn("usage statistics:", e));
  };
  const follow = (e: MouseEvent) => {
    e.preventDefault();
    openUrl(privacyPage()).catch((err: unknown) => console.error("open link:", err));
  };
  const off = answer(() => setTelemetry(false));
  const on = answer(() => setTelemetry(true));
  const dismiss = answer(dismissTelemetryNotice);
  return (
    <div className="banner" role="status">
      <Icon name={ChartNoAxesColumn} />
      <span className="banner-text">
        {status.existing ? QUESTION : NOTICE}
        <a href={privacyPage()} onClick={follow}>
          What is sent
        </a>
      </span>
      {status.existing ? (
        <>
          <button type="button" className="flat" onClick={dismiss}>
            Not now
          </button>
          <button type="button" onClick={on}>
            Turn on
          </button>
        </>
      ) : (
        <>
          <button type="button" className="flat" onClick={off}>
            Turn off
          </button>
          <button type="button" onClick={dismiss}>
            OK
          </button>
        </>
      )}
    </div>
  );
}
