// Usage statistics as the interface sees them: hand events to the host and
// ask for the status. Outside the desktop app nothing is sent.

import type { TelemetryStatus } from "../../chrome/telemetryStatus";
import { inApp, invoke } from "../../platform";
import { existingUser } from "../../settings/flags";

export type UsageEvent =
  | { event: "document_opened"; viewer: string | null; ext: string; size: number }
  | { event: "viewer_failed"; viewer: string | null; ext: string; error: string; path: string };

/** Never fails: a refused or failed send is only a console warning. */
export async function trackEvent(event: UsageEvent): Promise<void> {
  if (!inApp) return;
  try {
    await invoke("track", { event });
  } catch (e) {
    console.warn("track:", e);
  }
}

/** The statistics status, or null when the host cannot tell. */
export async function startTelemetry(): Promise<TelemetryStatus | null> {
  if (!inApp) return null;
  try {
    return await invoke<TelemetryStatus>("telemetry_start", { existing: existingUser });
  } catch (e) {
    console.warn("telemetry_start:", e);
    return null;
  }
}

/** Turns usage statistics on or off; the caller handles a failure. */
export function setTelemetry(on: boolean): Promise<TelemetryStatus> {
  return invoke<TelemetryStatus>("set_telemetry", { on });
}

/** Marks the statistics notice as answered; the caller handles a failure. */
export function dismissTelemetryNotice(): Promise<TelemetryStatus> {
  return invoke<TelemetryStatus>("dismiss_telemetry_notice");
}
