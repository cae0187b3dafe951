import { isMac, isWindows } from "../settings/flags";

/** Label of the action that shows a file in the system's file manager. */
export const revealLabel = isWindows
  ? "Show in Explorer"
  : isMac
    ? "Show in Finder"
    : "Show in Files";
