// The host's update service, reached through the shell's updater commands.
import { invoke, listen, restart } from "../../platform";

export interface Update {
  version: string;
  currentVersion: string;
  body: string;
  date: string | null;
}

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

/** The newer release the manifest offers, or null. */
export async function checkUpdate(): Promise<Update | null> {
  const answer = await invoke<Update | null>("plugin:updater|check", {});
  return answer ?? null;
}

/** Downloads, checks and installs `update`, reporting each step. */
export async function downloadAndInstall(
  update: Update,
  onEvent: (event: DownloadEvent) => void,
): Promise<void> {
  const stop = listen<DownloadEvent>("updater-progress", onEvent);
  try {
    await invoke("plugin:updater|download_and_install", { version: update.version });
  } finally {
    stop();
  }
}

export function restartApp(): Promise<void> {
  return restart();
}
