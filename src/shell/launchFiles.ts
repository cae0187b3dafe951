// The main window asks for its launch files as soon as its script runs, not
// after the first render, and starts loading the viewers they need. An engine
// they start loads before the first render: loading it while the window draws
// took three times as long, and its document then opens in the engine's
// worker while the window draws.
import { invoke } from "../platform";
import { preloadViewer } from "../viewers/registry";
import { baseName } from "../viewers/services/paths";

let early: Promise<unknown> | null = null;

/** The lower-case extension of a path's file name, as the host reports it. */
export function extensionOf(path: string): string {
  const name = baseName(path);
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : "";
}

/**
 * Takes the launch files now and starts loading their viewers. Resolves once
 * the engines they start are in, or after `ms` at the latest; never rejects.
 */
export function takeLaunchFilesEarly(
  ms: number,
  preload: (ext: string, path: string) => unknown = preloadViewer,
): Promise<void> {
  early = invoke<unknown>("take_opened_files");
  const started = early
    .then(async (list) => {
      if (!Array.isArray(list)) return;
      const paths = list.filter((path): path is string => typeof path === "string");
      await Promise.all(paths.map((path) => preload(extensionOf(path), path)));
    })
    .catch(() => {});
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, ms);
  });
  return Promise.race([started, late]).finally(() => clearTimeout(timer));
}

/**
 * The early answer the first time, when it named files; the host's otherwise.
 * The host may fill its list after the page started, so an empty or failed
 * early answer is asked again, as the main view starts listening.
 */
export function takeOpenedFiles(): Promise<unknown> {
  const answer = early;
  early = null;
  const again = () => invoke<unknown>("take_opened_files");
  if (!answer) return again();
  return answer.then((list) => (Array.isArray(list) && list.length > 0 ? list : again()), again);
}
