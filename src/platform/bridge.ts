/**
 * The interface's one road to the host: commands, events and the in-app flag.
 * Everything else in src/platform builds on these three functions.
 */
import type { HostBridge } from "./hostBridge";

let bridge: HostBridge | undefined =
  typeof window === "undefined" ? undefined : window.__QUILLFERN__;

/** True when the page runs inside the desktop shell (its bridge exists). */
export let inApp = bridge !== undefined;

/** Failure text of calls made outside the desktop shell. */
export const NOT_IN_APP = "This needs the desktop app.";

/**
 * Replaces the bridge (tests only: production reads the one the host put
 * into the page before any script ran). `undefined` means "not in the app".
 */
export function setHostBridge(next: HostBridge | undefined): void {
  bridge = next;
  inApp = next !== undefined;
}

/** Label of this window: "main", "pop-<ms>", or "main" outside the app. */
export function windowLabel(): string {
  return bridge?.label ?? "main";
}

/**
 * Calls a host command. Resolves with its JSON answer; rejects with the
 * host's failure text, a plain string, unchanged (the interface shows it).
 */
export function invoke<T = unknown>(
  cmd: string,
  args?: unknown,
  options?: { headers?: Record<string, string> },
): Promise<T> {
  if (!bridge) return Promise.reject(NOT_IN_APP);
  try {
    return bridge.invoke(cmd, args, options).then(
      (value) => value as T,
      (reason: unknown) => Promise.reject(errorText(reason)),
    );
  } catch (e) {
    return Promise.reject(errorText(e));
  }
}

/** The host's http prefix for local files, or undefined when it has none. */
export function mediaBase(): string | undefined {
  return bridge?.mediaBase || undefined;
}

/**
 * Prefix of a local file's address on this system's local-file scheme, which
 * the encoded path follows: "http://asset.localhost/" on Windows; the Linux
 * form when the host names none (tests, the development server).
 */
export function assetBase(): string {
  return bridge?.assetBase || "asset://localhost/";
}

/**
 * The product web site's address without a trailing slash; empty outside the
 * app, so site links stay relative there.
 */
export function siteBase(): string {
  return (bridge?.siteBase ?? "").replace(/\/+$/, "");
}

/** The support e-mail address; empty outside the app. */
export function supportEmail(): string {
  return bridge?.supportEmail ?? "";
}

/** Listens to a host event sent to this window; returns the unlisten call. */
export function listen<T = unknown>(
  event: string,
  handler: (payload: T) => void,
): () => void {
  if (!bridge) return () => {};
  return bridge.listen(event, (payload) => handler(payload as T));
}

/** The message text of a failure: a rejection text as is, or an error's message. */
export function errorText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  return String(reason);
}
