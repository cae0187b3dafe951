// The steps every window runs before it renders its view.
import { inApp, invoke } from "../platform";
import { isMac, splitTitleBar } from "../settings/flags";

export type ViewKind = "root" | "pop";

/** Pop-out windows (label "pop-…") get the pop-out view; all else the root view. */
export function chooseView(inDesktopShell: boolean, label: string): ViewKind {
  return inDesktopShell && label.startsWith("pop-") ? "pop" : "root";
}

/** The line sent to the host for one blocked load. */
export function describeViolation(
  e: Pick<
    SecurityPolicyViolationEvent,
    "effectiveDirective" | "blockedURI" | "sourceFile" | "lineNumber"
  >,
): string {
  let text = `${e.effectiveDirective} blocked ${e.blockedURI || "inline"}`;
  if (e.sourceFile) text += ` at ${e.sourceFile}:${e.lineNumber}`;
  return text;
}

/** Reports every security-policy violation of the page to the host. */
export function installViolationReporter(doc: Document = document): void {
  if (!inApp) return;
  doc.addEventListener("securitypolicyviolation", (e) => {
    invoke("report_blocked", { text: describeViolation(e) }).catch(() => {});
  });
}

/** Leaves room for the macOS window buttons in a unified title bar. */
export function markPlatform(root: HTMLElement = document.documentElement): void {
  if (inApp && isMac && !splitTitleBar) root.setAttribute("data-platform", "mac");
}

export const TYPEFACE_WAIT_MS = 500;
const TYPEFACE = ['400 1em "Inter Variable"', '600 1em "Inter Variable"'];

/**
 * Resolves once both weights of the interface typeface are loaded or the
 * wait is over, whichever comes first; never rejects.
 */
export function waitForTypeface(
  fonts: Pick<FontFaceSet, "load"> | undefined = document.fonts,
  ms: number = TYPEFACE_WAIT_MS,
): Promise<void> {
  if (!fonts) return Promise.resolve();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, ms);
  });
  const loaded = Promise.all(TYPEFACE.map((f) => fonts.load(f))).then(() => {});
  return Promise.race([loaded, timeout])
    .catch(() => {})
    .finally(() => clearTimeout(timer));
}
