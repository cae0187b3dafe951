export type CheckResult = "available" | "current" | "error";

// The update banner puts its manual check here while it is shown.
let manualCheck: (() => Promise<CheckResult>) | null = null;

export function setManualCheck(check: (() => Promise<CheckResult>) | null) {
  manualCheck = check;
}

/** Runs the banner's manual check; "error" when no banner offers one. */
export async function runManualCheck(): Promise<CheckResult> {
  if (!manualCheck) return "error";
  try {
    return await manualCheck();
  } catch {
    return "error";
  }
}

/** The settings menu's text after a check. */
export function checkText(result: CheckResult): string {
  if (result === "current") return "You are up to date";
  if (result === "error") return "Could not check for updates";
  return "";
}
