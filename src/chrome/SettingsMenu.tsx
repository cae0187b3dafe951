import {
  Bug,
  ChevronsUpDown,
  CircleHelp,
  RefreshCw,
  Settings,
  Sparkles,
} from "lucide-react";
import { useEffect, useState } from "react";

import { Icon, Popover, RowButton } from "../components";
import { appVersion, inApp } from "../platform";
import { AppearancePopover } from "./AppearancePopover";
import { HelpPopover } from "./HelpPopover";
import type { TelemetryStatus } from "./telemetryStatus";
import { checkText, runManualCheck } from "./updateCheck";

export interface SettingsMenuProps {
  openDefaultApps: () => void;
  openWhatsNew: () => void;
  telemetry: TelemetryStatus | null;
  setTelemetry: (on: boolean) => void;
}

type Open = "none" | "menu" | "appearance" | "help";

const CHECKING = "Checking...";

export function SettingsMenu(p: SettingsMenuProps) {
  const [open, setOpen] = useState<Open>("none");
  const [version, setVersion] = useState<string | null>(null);
  const [checkLine, setCheckLine] = useState("");
  const close = () => setOpen("none");

  useEffect(() => {
    if (!inApp) return;
    appVersion()
      .then(setVersion)
      .catch((e: unknown) => console.error("version:", e));
  }, []);

  const checkUpdates = async () => {
    setCheckLine(CHECKING);
    setCheckLine(checkText(await runManualCheck()));
  };
  const report = () =>
    window.dispatchEvent(new CustomEvent("quillfern:report"));

  return (
    <footer className="sidebar-footer">
      <div className="popover-anchor">
        <button
          type="button"
          className="row footer-block"
          aria-expanded={open !== "none"}
          onClick={() => setOpen(open === "none" ? "menu" : "none")}
        >
          <Icon name={Settings} />
          <span className="row-text">
            <span className="row-title">Settings</span>
            {version && <span className="row-subtitle">Version {version}</span>}
          </span>
          <Icon name={ChevronsUpDown} size={14} className="menu-more" />
        </button>
        <Popover
          open={open === "menu"}
          onClose={close}
          label="Settings"
          className="footer-menu"
        >
          <RowButton
            icon={Sparkles}
            label="What's new"
            onClick={() => {
              close();
              p.openWhatsNew();
            }}
          />
          <RowButton
            icon="palette"
            label="Appearance"
            onClick={() => setOpen("appearance")}
          />
          <RowButton
            icon="default-app"
            label="Configure default apps"
            onClick={() => {
              close();
              p.openDefaultApps();
            }}
          />
          <hr />
          <RowButton icon={CircleHelp} label="Help" onClick={() => setOpen("help")} />
          <RowButton
            icon={Bug}
            label="Report an issue"
            onClick={() => {
              close();
              report();
            }}
          />
          <hr />
          <RowButton
            icon={RefreshCw}
            label={checkLine || "Check for updates"}
            disabled={checkLine === CHECKING || !inApp}
            onClick={() => void checkUpdates()}
          />
        </Popover>
        <AppearancePopover open={open === "appearance"} onClose={close} />
        <HelpPopover
          open={open === "help"}
          onClose={close}
          telemetry={p.telemetry}
          setTelemetry={p.setTelemetry}
        />
      </div>
    </footer>
  );
}
