import { afterEach, describe, expect, it, vi } from "vitest";
import { setHostBridge } from "../platform";
import { installFakeHost } from "../platform/fakeHost";
import {
  chooseView,
  describeViolation,
  installViolationReporter,
  waitForTypeface,
} from "./bootstrap";

afterEach(() => {
  setHostBridge(undefined);
  vi.useRealTimers();
});

describe("chooseView", () => {
  // [in the desktop shell, window label, view]
  it.each([
    [true, "main", "root"],
    [true, "pop-1734430000123", "pop"],
    [true, "pop-", "pop"],
    [true, "popup", "root"],
    [true, "Pop-1", "root"],
    [false, "pop-1734430000123", "root"],
    [false, "main", "root"],
  ] as const)("in app %s, label %j: %s view", (inApp, label, view) => {
    expect(chooseView(inApp, label)).toBe(view);
  });
});

describe("describeViolation", () => {
  // [effective directive, blocked address, source file, line, text]
  it.each([
    ["style-src-attr", "", "", 0, "style-src-attr blocked inline"],
    ["style-src-elem", "inline", "app://localhost/index.html", 7, "style-src-elem blocked inline at app://localhost/index.html:7"],
    ["script-src-elem", "https://cdn.example.net/x.js", "app://localhost/assets/index-ab12.js", 41, "script-src-elem blocked https://cdn.example.net/x.js at app://localhost/assets/index-ab12.js:41"],
    ["connect-src", "https://example.org/api", "", 0, "connect-src blocked https://example.org/api"],
  ] as const)("%s %j", (effectiveDirective, blockedURI, sourceFile, lineNumber, text) => {
    expect(describeViolation({ effectiveDirective, blockedURI, sourceFile, lineNumber })).toBe(text);
  });
});

describe("installViolationReporter", () => {
  function violation() {
    return Object.assign(new Event("securitypolicyviolation"), {
      effectiveDirective: "script-src-elem",
      blockedURI: "inline",
      sourceFile: "app://localhost/index.html",
      lineNumber: 3,
    });
  }

  it("sends each violation to report_blocked and ignores a failing call", async () => {
    const host = installFakeHost();
    host.handle("report_blocked", () => {
      throw "Command report_blocked not found";
    });
    const doc = document.implementation.createHTMLDocument();
    installViolationReporter(doc);
    doc.dispatchEvent(violation());
    await new Promise((r) => setTimeout(r, 0));
    expect(host.calls).toEqual([
      { cmd: "report_blocked", args: { text: "script-src-elem blocked inline at app://localhost/index.html:3" } },
    ]);
  });

  it("does nothing outside the desktop shell", () => {
    const doc = document.implementation.createHTMLDocument();
    const add = vi.spyOn(doc, "addEventListener");
    installViolationReporter(doc);
    expect(add).not.toHaveBeenCalled();
  });
});

describe("waitForTypeface", () => {
  const settled = async (p: Promise<void>) => {
    let done = false;
    void p.then(() => (done = true));
    await vi.advanceTimersByTimeAsync(0);
    return () => done;
  };

  it("asks for both weights of the typeface and goes on once they are loaded", async () => {
    vi.useFakeTimers();
    const load = vi.fn((_font: string) => Promise.resolve([] as FontFace[]));
    const done = await settled(waitForTypeface({ load }));
    expect(load.mock.calls.map((c) => c[0])).toEqual(['400 1em "Inter Variable"', '600 1em "Inter Variable"']);
    expect(done()).toBe(true);
  });

  it("goes on after 500 ms when the typeface never loads", async () => {
    vi.useFakeTimers();
    const done = await settled(waitForTypeface({ load: () => new Promise(() => {}) }));
    await vi.advanceTimersByTimeAsync(499);
    expect(done()).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done()).toBe(true);
  });

  it("goes on at once when loading fails", async () => {
    vi.useFakeTimers();
    const done = await settled(waitForTypeface({ load: () => Promise.reject(new Error("no font")) }));
    expect(done()).toBe(true);
  });
});
