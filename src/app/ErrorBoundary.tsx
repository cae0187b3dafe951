import { Component, type ErrorInfo, type ReactNode } from "react";
import { Icon } from "../components/Icon";
import { reportWindowError } from "./windowErrors";

interface Props {
  children?: ReactNode;
  fallback?: (error: Error) => ReactNode;
  resetKey?: string;
}

interface State {
  error: Error | null;
  key: string | undefined;
}

/** Catches drawing errors below it, reports them and shows a fallback. */
export class ErrorBoundary extends Component<Props, State> {
  state: State = { error: null, key: this.props.resetKey };

  static getDerivedStateFromError(thrown: unknown): Partial<State> {
    return {
      error: thrown instanceof Error ? thrown : new Error(String(thrown)),
    };
  }

  static getDerivedStateFromProps(props: Props, state: State): Partial<State> | null {
    if (props.resetKey === state.key) return null;
    return { key: props.resetKey, error: null };
  }

  componentDidCatch(thrown: unknown, info: ErrorInfo): void {
    reportWindowError("render", thrown, info.componentStack ?? null);
  }

  render(): ReactNode {
    const { error } = this.state;
    if (!error) return this.props.children;
    return this.props.fallback ? this.props.fallback(error) : <CrashPage />;
  }
}

function CrashPage() {
  return (
    <main className="status-page crash-page">
      <Icon name="warning" size={96} className="status-icon" />
      <h2>Something went wrong</h2>
      <p>The window hit an error it could not recover from. Your files are safe.</p>
      <button
        type="button"
        className="suggested pill"
        onClick={() => window.location.reload()}
      >
        Reload the window
      </button>
    </main>
  );
}
