// Window error reports. The listeners are installed by the bootstrap of
// every window; sending the reports to the host comes with the diagnostics.

/** Reports an error of this window; never throws. */
export function reportWindowError(
  _source: "error" | "unhandledrejection" | "render",
  _value: unknown,
  _componentStack?: string | null,
): void {}

/** Installs the window's "error" and "unhandledrejection" listeners. */
export function installWindowErrorListeners(): void {}
