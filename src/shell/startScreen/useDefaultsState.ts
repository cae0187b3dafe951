import { useEffect, useState } from "react";

import { inApp, invoke } from "../../platform";
import { anyOurs, asFileTypes } from "../defaultApps/fileTypes";

export type DefaultsState = "undecided" | "some-ours" | "none-ours";

/** Raised on the window when the default-apps state may have changed. */
export const DEFAULTS_CHANGED = "defaults-changed";

/**
 * Whether the system opens any of the program's types with it, asked when
 * first used, on "defaults-changed" and whenever the window gets focus.
 */
export function useDefaultsState(): DefaultsState {
  const [state, setState] = useState<DefaultsState>("undecided");
  useEffect(() => {
    let live = true;
    const refresh = () => {
      if (!inApp) {
        setState("none-ours");
        return;
      }
      invoke("file_types").then(
        (types) => live && setState(anyOurs(asFileTypes(types)) ? "some-ours" : "none-ours"),
        () => live && setState("undecided"),
      );
    };
    refresh();
    window.addEventListener(DEFAULTS_CHANGED, refresh);
    window.addEventListener("focus", refresh);
    return () => {
      live = false;
      window.removeEventListener(DEFAULTS_CHANGED, refresh);
      window.removeEventListener("focus", refresh);
    };
  }, []);
  return state;
}
