import { Loader, type LucideIcon } from "lucide-react";
import { useContext, useEffect } from "react";
import type { ReactNode } from "react";

import { Icon } from "../../components";
import { raiseReportRequest } from "../../shell/seams/reportRequest";
import { trackEvent } from "../../shell/seams/usage";
import { ViewerContext } from "./contexts";
import type { LoadState } from "./loaders";
import "./viewerServices.css";

/** A text with a turning loader icon beside it. */
export function Busy({ text, icon = Loader }: { text: string; icon?: LucideIcon }) {
  return (
    <span className="busy">
      {text}
      <Icon name={icon} className="spin" />
    </span>
  );
}

export function LoadingView() {
  return (
    <div className="viewer-message">
      <Busy text="Loading" />
    </div>
  );
}

// Failures this window has reported: "<path>\n<modified>\n<message>".
const reported = new Set<string>();

/**
 * Shows a failure and reports it once per document version and message.
 * "Report this problem" asks the issue-report form to open.
 */
export function FailureView({ message }: { message: string }) {
  const context = useContext(ViewerContext);
  const doc = context?.doc;
  const viewer = context?.viewer ?? null;
  const key = doc ? `${doc.path}\n${doc.modified}\n${message}` : null;
  useEffect(() => {
    if (!doc || key === null || reported.has(key)) return;
    reported.add(key);
    void trackEvent({ event: "viewer_failed", viewer, ext: doc.ext, error: message, path: doc.path });
    // the key covers the document's path and stamp and the message
  }, [key]);
  return (
    <div className="viewer-message" role="alert">
      <Icon name="warning" size={32} />
      <p>{message}</p>
      {doc && (
        <button
          type="button"
          className="flat viewer-report"
          onClick={() =>
            raiseReportRequest({
              viewer: viewer ?? "none",
              ext: doc.ext,
              error: message,
              path: doc.path,
            })
          }
        >
          Report this problem
        </button>
      )}
    </div>
  );
}

/** "Loading", the failure view, or what `render` makes of the value. */
export function LoadStateView<T>({
  state,
  render,
}: {
  state: LoadState<T>;
  render: (value: T) => ReactNode;
}) {
  if (state.state === "loading") return <LoadingView />;
  if (state.state === "error") return <FailureView message={state.message} />;
  return <>{render(state.value)}</>;
}
