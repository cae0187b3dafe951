// A request to open the issue-report form, raised as a window event so that
// whoever hosts the form (the main window) can pick it up.

export const REPORT_EVENT = "quillfern:report";

export interface ReportRequest {
  viewer: string;
  ext: string;
  error: string;
  path: string;
}

export function raiseReportRequest(detail?: ReportRequest): void {
  window.dispatchEvent(new CustomEvent(REPORT_EVENT, { detail: detail ?? null }));
}
