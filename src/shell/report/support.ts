// Issue reports on the interface side: the kinds, the detail rows, the
// sender and the mail drafts.
import { Bug, CircleQuestionMark, MessageSquare } from "lucide-react";

import { appVersion, inApp, invoke, openUrl, supportEmail } from "../../platform";
import type { ReportRequest } from "../seams/reportRequest";
import { analyticsClient } from "./clients";

export const PRODUCT = "Quillfern";
/** The support address of the settings. */
export function supportAddress(): string {
  return supportEmail();
}

export const KINDS = [
  { id: "bug", label: "Bug", tag: "[Bug report]", placeholder: "What happened? What did you expect?", icon: Bug },
  { id: "feedback", label: "Feedback", tag: "[Feedback]", placeholder: "What would make Quillfern better?", icon: MessageSquare },
  { id: "question", label: "Question", tag: "[Question]", placeholder: "What do you want to know?", icon: CircleQuestionMark },
] as const;
export type KindId = (typeof KINDS)[number]["id"];
export const kindOf = (id: KindId) => KINDS.find((k) => k.id === id)!;

export interface DetailRow {
  label: string;
  value: string;
  property: string;
}
export interface SupportConfig {
  key: string;
  host: string;
}
export interface DocContext {
  label: string;
  ext: string;
}

export function osName(userAgent = navigator.userAgent): string {
  if (userAgent.includes("Mac")) return "macOS";
  if (userAgent.includes("Windows")) return "Windows";
  return "Linux";
}

async function versionOrUnknown(): Promise<string> {
  try {
    return await appVersion();
  } catch {
    return "unknown";
  }
}

export async function versionLine(): Promise<string> {
  return `${PRODUCT} ${await versionOrUnknown()} on ${osName()}`;
}

let config: Promise<SupportConfig | null> | null = null;

/** The host's support settings, asked once per page; null outside the app or on failure. */
export function supportConfig(): Promise<SupportConfig | null> {
  if (!inApp) return Promise.resolve(null);
  config ??= invoke<SupportConfig>("support_config").then(
    (c) => c ?? null,
    () => null,
  );
  return config;
}

/** Tests only. */
export function forgetSupportConfig(): void {
  config = null;
}

export async function reportDetails(context: DocContext | null): Promise<DetailRow[]> {
  const [version, arch] = await Promise.all([
    versionOrUnknown(),
    invoke<{ os: string; arch: string }>("support_details").then(
      (d) => d?.arch ?? "unknown",
      () => "unknown",
    ),
  ]);
  const doc = context
    ? context.ext
      ? `${context.label} (.${context.ext})`
      : context.label
    : "None";
  return [
    { label: "App", value: `${PRODUCT} ${version}`, property: "app_version" },
    { label: "System", value: `${osName()}, ${arch}`, property: "system" },
    { label: "Open document", value: doc, property: "document_open" },
  ];
}

export async function failureDetails(request: ReportRequest): Promise<DetailRow[]> {
  const rows: DetailRow[] = [
    {
      label: "Viewer",
      value: request.ext ? `${request.viewer} (.${request.ext})` : request.viewer,
      property: "failure_viewer",
    },
  ];
  try {
    const cleaned = await invoke<string>("clean_error", { text: request.error, path: request.path });
    if (typeof cleaned === "string" && cleaned)
      rows.push({ label: "Error", value: cleaned, property: "failure_error" });
  } catch {
    // The row is left out.
  }
  return rows;
}

export const WAIT_TRIES = 50;
export const WAIT_MS = 200;

/** The message of a report: tag, text, screenshot and details, blank lines between. */
export function reportMessage(
  kind: KindId,
  text: string,
  screenshotUrl: string | null,
  rows: readonly DetailRow[],
): string {
  const parts = [
    kindOf(kind).tag,
    text.trim(),
    screenshotUrl ? `Screenshot: ${screenshotUrl}` : "",
    "---" + rows.map((r) => `\n${r.label}: ${r.value}`).join(""),
  ];
  return parts.filter((p) => p !== "").join("\n\n");
}

export async function sendIssueReport(
  kind: KindId,
  text: string,
  typedEmail: string,
  screenshot: string | null,
  rows: readonly DetailRow[],
  wait: (ms: number) => Promise<void> = (ms) => new Promise((r) => setTimeout(r, ms)),
): Promise<void> {
  const cfg = await supportConfig();
  if (!cfg) throw new Error("This build has no issue reports");
  const email = typedEmail.trim().toLowerCase();
  let screenshotUrl: string | null = null;
  if (screenshot) screenshotUrl = await invoke<string>("upload_report_image", { pngBase64: screenshot });
  const client = await analyticsClient(cfg.key, cfg.host);
  for (let i = 0; ; i++) {
    if (client.conversationsAvailable()) break;
    if (i === WAIT_TRIES) {
      throw new Error(`Support is not available (${client.unavailableReason() ?? "unknown"})`);
    }
    await wait(WAIT_MS);
  }
  const current = client.identifiedId();
  if (current !== null && current !== email) client.reset();
  const properties: Record<string, string> = { email };
  for (const row of rows) properties[row.property] = row.value;
  client.identify(email, properties);
  const sent = await client.sendNewConversation(
    reportMessage(kind, text, screenshotUrl, rows),
    email,
  );
  if (sent === null || sent === undefined) throw new Error("Support is not available");
}

function openMail(url: string): void {
  openUrl(url).catch((e: unknown) => console.warn("mail draft:", e));
}

/** A new mail to support, without the sheet. */
export async function mailDraft(): Promise<void> {
  const body = `\n\n---\n${await versionLine()}`;
  openMail(
    `mailto:${supportAddress()}?subject=${encodeURIComponent(`${PRODUCT} issue`)}&body=${encodeURIComponent(body)}`,
  );
}

/** The sheet's mail: its kind, message and rows. */
export async function sheetMailDraft(kind: KindId, message: string, rows: readonly DetailRow[]) {
  const subject = encodeURIComponent(`${PRODUCT} ${kindOf(kind).tag}`.trim());
  const lines = rows.length
    ? rows.map((r) => `${r.label}: ${r.value}`).join("\n")
    : await versionLine();
  const body = encodeURIComponent(`${message.trim()}\n\n---\n${lines}`);
  openMail(`mailto:${supportAddress()}?subject=${subject}&body=${body}`);
}
