import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";

// Unmount what each test rendered (no test globals, so not automatic).
afterEach(cleanup);

// jsdom lays nothing out, so it has no ResizeObserver; views that measure
// themselves get one that never reports. Tests that need sizes stub their own.
if (typeof globalThis.ResizeObserver === "undefined") {
  globalThis.ResizeObserver = class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
}
