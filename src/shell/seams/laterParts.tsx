// Places in the main window that other parts of the interface fill in. Each
// renders nothing until its part exists; the root view already passes what
// it will need.

import type { ReactNode } from "react";

export interface ReportContext {
  label: string;
  ext: string;
}

/** Hosts the issue-report form; opens on the "quillfern:report" event. */
export function ReportHost(_: { context: ReportContext | null }): ReactNode {
  return null;
}

/** Release notes, shown while open. */
export function WhatsNewSheet(_: { onClose: () => void }): ReactNode {
  return null;
}

/** Announcements from the web site, as a bar above the panes or a card. */
export function AnnouncementBar(): ReactNode {
  return null;
}

/** The update banner above the panes. */
export function UpdateBanner(): ReactNode {
  return null;
}
