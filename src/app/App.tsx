import { useAppearance } from "../settings";
import { PopOutView } from "../shell/PopOutView";
import { RootView } from "../shell/RootView";
import type { ViewKind } from "./bootstrap";
import { ErrorBoundary } from "./ErrorBoundary";

/**
 * The whole window: its view inside the last-resort error boundary. Holding
 * the appearance here applies and stores it at the start of every window,
 * whichever view it shows.
 */
export function App({ view }: { view: ViewKind }) {
  useAppearance();
  return (
    <ErrorBoundary>{view === "pop" ? <PopOutView /> : <RootView />}</ErrorBoundary>
  );
}
