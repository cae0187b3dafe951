import { assetBase, invoke, mediaBase } from "./bridge";

/** Open dialog; null when the user cancels. */
export async function openDialog(options: {
  multiple: boolean;
  directory: boolean;
}): Promise<string[] | null> {
  const answer = await invoke<string[] | string | null>("plugin:dialog|open", {
    options,
  });
  if (answer === null || answer === undefined) return null;
  return Array.isArray(answer) ? answer : [answer];
}

/** Opens an address (mailto, tel, http, https) in its default application. */
export function openUrl(url: string): Promise<void> {
  return invoke("plugin:opener|open_url", { url });
}

/** Opens a file with its default application. */
export function openPath(path: string): Promise<void> {
  return invoke("plugin:opener|open_path", { path });
}

/** Shows files selected in the system's file manager. */
export function revealItemInDir(paths: string | string[]): Promise<void> {
  return invoke("plugin:opener|reveal_item_in_dir", {
    paths: Array.isArray(paths) ? paths : [paths],
  });
}

export function writeText(text: string): Promise<void> {
  return invoke("plugin:clipboard-manager|write_text", { text });
}

/** Starts the program again. */
export function restart(): Promise<void> {
  return invoke("plugin:process|restart", {});
}

export function appVersion(): Promise<string> {
  return invoke("plugin:app|version");
}

export function appName(): Promise<string> {
  return invoke("plugin:app|name");
}

/** Asks the updater for a newer release; null when there is none. */
export function checkForUpdate(): Promise<unknown> {
  return invoke("plugin:updater|check", {});
}

/** Address of a local file on this system's local-file scheme. */
export function assetUrl(path: string): string {
  return assetBase() + encodeURIComponent(path);
}

/**
 * Address of a local file for audio and video elements: the host's http
 * server where it has one (the web view's media pipeline cannot read custom
 * schemes), else the local-file scheme.
 */
export function mediaFileUrl(path: string): string {
  const base = mediaBase();
  return base ? base + encodeURIComponent(path) : assetUrl(path);
}
