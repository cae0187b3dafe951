import { PopOutView } from "../shell/PopOutView";
import { RootView } from "../shell/RootView";
import type { ViewKind } from "./bootstrap";
import { ErrorBoundary } from "./ErrorBoundary";

/** The whole window: its view inside the last-resort error boundary. */
export function App({ view }: { view: ViewKind }) {
  return (
    <ErrorBoundary>{view === "pop" ? <PopOutView /> : <RootView />}</ErrorBoundary>
  );
}
