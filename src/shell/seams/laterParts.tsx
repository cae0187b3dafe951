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
