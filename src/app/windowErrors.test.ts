import { createDefaultStackParser } from "@posthog/core/error-tracking";
import { afterEach, describe, expect, it, vi } from "vitest";

import { setHostBridge } from "../platform";
import { installFakeHost } from "../platform/fakeHost";
import type { StackParser } from "./windowErrors";
import {
  buildWindowError,
  framesOf,
  installWindowErrorListeners,
  isInApp,
  reportWindowError,
} from "./windowErrors";

const parse = createDefaultStackParser() as unknown as StackParser;

afterEach(() => {
  setHostBridge(undefined);
  delete globalThis._posthogChunkIds;
});

// A WebKit stack: innermost call first.
const WEBKIT = [
  "draw@app://localhost/assets/index-abc.js:10:5",
  "render@app://localhost/node_modules/.vite/react.js:20:7",
  "@http://localhost:1420/src/main.tsx:3:1",
].join("\n");

describe("window error frames", () => {
  it.each([
    ["app://localhost/assets/a.js", true],
    ["http://app.localhost/assets/a.js", true],
    ["https://app.localhost/assets/a.js", true],
    ["http://localhost:1420/src/a.ts", true],
    ["app://localhost/node_modules/x.js", false],
    ["app://localhostx/a.js", false],
    ["https://example.com/a.js", false],
    ["http://localhost:/a.js", false],
    ["", false],
  ])("%s in app: %s", (name, want) => {
    expect(isInApp(name)).toBe(want);
  });

  it("parses a stack outermost first with in-app marks and chunk ids", () => {
    globalThis._posthogChunkIds = {
      "Error\n    at x (app://localhost/assets/index-abc.js:1:1)": "chunk-1",
    };
    const frames = framesOf(WEBKIT, parse);
    expect(frames.map((f) => [f.function, f.in_app, f.lineno, f.chunk_id])).toEqual([
      ["?", true, 3, undefined],
      ["render", false, 20, undefined],
      ["draw", true, 10, "chunk-1"],
    ]);
    expect(frames[2]).toMatchObject({
      platform: "web:javascript",
      filename: "app://localhost/assets/index-abc.js",
      colno: 5,
    });
  });

  it.each([
    ["a string", "boom", { name: "Error", message: "boom", frames: [] }],
    ["an object", { a: 1 }, { name: "Error", message: "[object Object]", frames: [] }],
    ["a number", 7, { name: "Error", message: "7", frames: [] }],
  ])("a thrown %s has no frames", (_, value, want) => {
    expect(buildWindowError("error", value, undefined, parse)).toEqual({
      source: "error",
      ...want,
      component_stack: null,
    });
  });

  it("an error keeps its name, message and stack", () => {
    const e = new TypeError("bad");
    e.stack = WEBKIT;
    const record = buildWindowError("render", e, "\n    at Pane", parse);
    expect(record).toMatchObject({ source: "render", name: "TypeError", message: "bad" });
    expect(record.frames).toHaveLength(3);
    expect(record.component_stack).toBe("\n    at Pane");
  });
});

describe("reportWindowError", () => {
  it("makes no call outside the app", async () => {
    const spy = vi.spyOn(console, "warn").mockImplementation(() => {});
    reportWindowError("error", new Error("x"));
    await new Promise((r) => setTimeout(r, 50));
    expect(spy).not.toHaveBeenCalled();
  });

  it("sends uncaught errors and rejections to the host and never throws", async () => {
    const host = installFakeHost();
    host.handle("report_window_error", () => {
      throw "refused";
    });
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const target = new EventTarget() as unknown as Window;
    installWindowErrorListeners(target);
    const error = new Error("late");
    target.dispatchEvent(Object.assign(new Event("error"), { error, message: "late" }));
    target.dispatchEvent(Object.assign(new Event("unhandledrejection"), { reason: "nope" }));
    target.dispatchEvent(Object.assign(new Event("error"), { error: null, message: "only text" }));
    await vi.waitFor(() => expect(host.calls).toHaveLength(3), { timeout: 4000 });
    const sent = host.calls.map((c) => (c.args as { error: { source: string; message: string } }).error);
    expect(sent.map((e) => [e.source, e.message]).sort()).toEqual([
      ["error", "late"],
      ["error", "only text"],
      ["unhandledrejection", "nope"],
    ]);
  });
});
