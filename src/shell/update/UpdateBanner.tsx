import { Download } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";

import { Icon } from "../../components";
import { errorText, inApp } from "../../platform";
import { Busy } from "../../viewers/services/ViewerMessages";
import { type CheckResult, setManualCheck } from "../../chrome/updateCheck";
import {
  type DownloadEvent,
  type Update,
  checkUpdate,
  downloadAndInstall,
  restartApp,
} from "./updateService";
import "./update.css";

export const FIRST_CHECK_MS = 4000;

interface Install {
  installing: boolean;
  installed: boolean;
  downloaded: number;
  total: number | null;
  failure: string | null;
}

const IDLE: Install = { installing: false, installed: false, downloaded: 0, total: null, failure: null };

/** Offers a newer signed release: checks shortly after start and on demand. */
export function UpdateBanner() {
  const [update, setUpdate] = useState<Update | null>(null);
  const [install, setInstall] = useState<Install>(IDLE);
  const started = useRef(false);
  const running = useRef<Promise<CheckResult> | null>(null);
  const installingRef = useRef(false);
  installingRef.current = install.installing;

  const check = useCallback((manual: boolean): Promise<CheckResult> => {
    if (!inApp) return Promise.resolve("error");
    if (running.current) return running.current;
    started.current = true;
    const run = checkUpdate()
      .then((found): CheckResult => {
        if (found) {
          setUpdate(found);
          return "available";
        }
        // A manual check during an install leaves the banner as it is.
        if (manual && !installingRef.current) setUpdate(null);
        return "current";
      })
      .catch((e: unknown): CheckResult => {
        if (!manual) console.warn("Update check failed:", e);
        return "error";
      })
      .finally(() => {
        running.current = null;
      });
    running.current = run;
    return run;
  }, []);

  useEffect(() => {
    setManualCheck(() => check(true));
    const timer = setTimeout(() => {
      if (!started.current) void check(false);
    }, FIRST_CHECK_MS);
    return () => {
      clearTimeout(timer);
      setManualCheck(null);
    };
  }, [check]);

  const start = async () => {
    if (!update || install.installing) return;
    setInstall({ ...IDLE, installing: true });
    const onEvent = (e: DownloadEvent) =>
      setInstall((s) => {
        if (e.event === "Started") return { ...s, total: e.data.contentLength || null };
        if (e.event === "Progress") return { ...s, downloaded: s.downloaded + e.data.chunkLength };
        return { ...s, installed: true };
      });
    try {
      await downloadAndInstall(update, onEvent);
      await restartApp();
    } catch (e) {
      setInstall((s) => ({ ...s, installing: false, failure: errorText(e) }));
    }
  };

  if (!update) return null;
  const { installing, installed, downloaded, total, failure } = install;
  return (
    <div className="banner update-banner" role="status">
      <Icon name={Download} />
      <span className="banner-text">
        <strong>Version {update.version} is ready.</strong>{" "}
        {failure !== null ? (
          <span title={failure}>It didn't install: {failure}</span>
        ) : installing ? (
          <Busy text={installed ? "Installing" : "Downloading"} />
        ) : (
          update.body
        )}
      </span>
      {installing ? (
        installed ? (
          <progress value={1} max={1} />
        ) : total !== null ? (
          <progress value={Math.min(downloaded, total)} max={total} />
        ) : (
          <progress />
        )
      ) : (
        <>
          <button type="button" className="suggested" onClick={() => void start()}>
            Install and restart
          </button>
          <button type="button" onClick={() => setUpdate(null)}>
            Later
          </button>
        </>
      )}
    </div>
  );
}
