import { useCallback, useEffect, useState } from "react";

import { appVersion, inApp, invoke } from "../../platform";
import { isString, readStored, writeStored } from "../../settings";
import { existingUser } from "../../settings/flags";
import type { ReleaseNote } from "./releaseNotes";

export const SEEN_KEY = "whatsNewSeen";

export interface WhatsNew {
  open: boolean;
  release: ReleaseNote | null;
  loading: boolean;
  version: string | null;
  show: () => void;
  close: () => void;
}

function askNotes(version: string, latest: boolean): Promise<ReleaseNote | null> {
  return invoke<ReleaseNote | null>("whats_new", { version, latest });
}

/** Release notes: once after an update, and on request. */
export function useWhatsNew(existing = existingUser): WhatsNew {
  const [open, setOpen] = useState(false);
  const [release, setRelease] = useState<ReleaseNote | null>(null);
  const [loading, setLoading] = useState(false);
  const [version, setVersion] = useState<string | null>(null);

  useEffect(() => {
    if (!inApp) return;
    let live = true;
    void (async () => {
      let v: string;
      try {
        v = await appVersion();
      } catch (e) {
        console.error("version:", e);
        return;
      }
      if (!live) return;
      setVersion(v);
      const seen = readStored<string | null>(SEEN_KEY, null, isString);
      if (seen === v) return;
      if (seen === null && !existing) {
        writeStored(SEEN_KEY, v);
        return;
      }
      try {
        const note = await askNotes(v, false);
        if (live && note) {
          setRelease(note);
          setOpen(true);
        }
      } catch (e) {
        console.error("whats_new:", e);
      }
    })();
    return () => {
      live = false;
    };
  }, [existing]);

  const show = useCallback(() => {
    setOpen(true);
    if (release || !version) return;
    setLoading(true);
    askNotes(version, true)
      .then((note) => note && setRelease(note))
      .catch((e: unknown) => console.error("whats_new:", e))
      .finally(() => setLoading(false));
  }, [release, version]);

  const close = useCallback(() => {
    setOpen(false);
    if (version) writeStored(SEEN_KEY, version);
  }, [version]);

  return { open, release, loading, version, show, close };
}
