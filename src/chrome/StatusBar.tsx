import { useEffect, useRef, useState } from "react";

import { IconButton } from "../components";
import type { IconName } from "../components";
import { errorText, invoke, revealItemInDir, writeText } from "../platform";
import { dirname, formatSize } from "../viewers/services/paths";
import type { DocumentRecord } from "../viewers/types";
import { revealLabel } from "./revealLabel";
import "./chrome.css";

export interface StatusMessage {
  text: string;
  ok: boolean;
}

const OK_LIFE = 2000;
const FAILURE_LIFE = 5000;

/** A message that vanishes on its own and when the path changes. */
export function useStatusMessage(path: string) {
  const [message, setMessage] = useState<StatusMessage | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);

  useEffect(() => {
    setMessage(null);
    return () => clearTimeout(timer.current);
  }, [path]);

  const show = (next: StatusMessage) => {
    clearTimeout(timer.current);
    setMessage(next);
    timer.current = setTimeout(
      () => setMessage(null),
      next.ok ? OK_LIFE : FAILURE_LIFE,
    );
  };
  return [message, show] as const;
}

const modifiedFormat = new Intl.DateTimeFormat(undefined, {
  dateStyle: "medium",
  timeStyle: "short",
});

export interface StatusBarProps {
  doc: DocumentRecord;
  kindLabel: string;
  /** The viewer's statistics line, if it reported one. */
  statistics: readonly string[] | undefined;
}

interface Action {
  label: string;
  icon: IconName;
  run: (path: string) => Promise<unknown>;
  done: string | null;
}

const ACTIONS: Action[] = [
  { label: "Copy Path", icon: "copy", run: writeText, done: "Path copied" },
  {
    label: "Copy Folder Path",
    icon: "copy-folder",
    run: (path) => writeText(dirname(path)),
    done: "Folder path copied",
  },
  { label: revealLabel, icon: "reveal", run: revealItemInDir, done: null },
  {
    label: "Open in Terminal",
    icon: "terminal",
    run: (path) => invoke("open_terminal", { path }),
    done: null,
  },
];

export function StatusBar({ doc, kindLabel, statistics }: StatusBarProps) {
  const [message, show] = useStatusMessage(doc.path);

  const act = (a: Action) => {
    a.run(doc.path).then(
      () => a.done && show({ text: a.done, ok: true }),
      (e: unknown) => show({ text: errorText(e), ok: false }),
    );
  };

  return (
    <footer className="outputbar statusbar" aria-label="Document">
      <div className="statusbar-info">
        <span title={doc.path}>{kindLabel}</span>
        <span>{formatSize(doc.size)}</span>
        <span>Modified {modifiedFormat.format(new Date(doc.modified))}</span>
        {statistics && statistics.length > 0 && (
          <>
            <span className="divider" aria-hidden="true" />
            {statistics.map((text, i) => (
              <span key={i}>{text}</span>
            ))}
          </>
        )}
      </div>
      <div className="outputbar-end">
        {message && (
          <span
            className={message.ok ? "status" : "status statusbar-error"}
            role="status"
            title={message.text}
          >
            {message.text}
          </span>
        )}
        {ACTIONS.map((a) => (
          <IconButton
            key={a.label}
            label={a.label}
            icon={a.icon}
            tip="above"
            align="end"
            onClick={() => act(a)}
          />
        ))}
      </div>
    </footer>
  );
}
