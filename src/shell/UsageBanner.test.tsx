import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";

import type { TelemetryStatus } from "../chrome/telemetryStatus";
import { HelpPopover } from "../chrome/HelpPopover";
import { setHostBridge } from "../platform";
import { installFakeHost } from "../platform/fakeHost";
import { setTelemetry } from "./seams/usage";
import { UsageBanner } from "./UsageBanner";

afterEach(() => setHostBridge(undefined));

const SITE = "http://127.0.0.1:8123";
const status = (existing: boolean, on = !existing): TelemetryStatus => ({
  available: true,
  on,
  notice_seen: false,
  existing,
});

// The root view's rule: the banner shows while the notice is unanswered.
function Root({ start }: { start: TelemetryStatus }) {
  const [s, setS] = useState<TelemetryStatus>(start);
  return (
    <>
      {s.available && !s.notice_seen && <UsageBanner status={s} setStatus={setS} />}
      <span data-testid="on">{String(s.on)}</span>
    </>
  );
}

describe("UsageBanner", () => {
  it.each([
    [
      false,
      "Quillfern sends anonymous usage stats, never your files or their names. What is sent",
      ["Turn off", "OK"],
    ],
    [
      true,
      "Help improve Quillfern by sending anonymous usage stats? They never include your files or their names. What is sent",
      ["Not now", "Turn on"],
    ],
  ])("existing %s shows its sentence and buttons", (existing, text, buttons) => {
    installFakeHost("main", { siteBase: SITE });
    render(<UsageBanner status={status(existing)} setStatus={() => {}} />);
    const banner = screen.getByRole("status");
    expect(banner.classList.contains("banner")).toBe(true);
    expect(banner.querySelector(".banner-text")?.textContent).toBe(text);
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual(buttons);
    expect(screen.getByRole("button", { name: buttons[0] }).className).toBe("flat");
    expect(screen.getByText("What is sent").getAttribute("href")).toBe(`${SITE}/privacy/`);
  });

  it.each([
    [false, "Turn off", "set_telemetry", { on: false }, "false"],
    [false, "OK", "dismiss_telemetry_notice", undefined, "true"],
    [true, "Not now", "dismiss_telemetry_notice", undefined, "false"],
    [true, "Turn on", "set_telemetry", { on: true }, "true"],
  ])("existing %s: %s calls %s and the banner goes", async (existing, label, cmd, args, on) => {
    const host = installFakeHost();
    const answer = (next: boolean) => ({ ...status(existing), on: next, notice_seen: true });
    host.handle("set_telemetry", (a) => answer((a as { on: boolean }).on));
    host.handle("dismiss_telemetry_notice", () => answer(!existing));
    render(<Root start={status(existing)} />);
    await act(async () => void fireEvent.click(screen.getByRole("button", { name: label })));
    expect(host.calls).toEqual([{ cmd, args }]);
    expect(screen.queryByRole("status")).toBeNull();
    expect(screen.getByTestId("on").textContent).toBe(on);
  });

  it("stays as it was when the host refuses", async () => {
    const host = installFakeHost();
    host.handle("dismiss_telemetry_notice", () => {
      throw "no";
    });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    render(<Root start={status(false)} />);
    await act(async () => void fireEvent.click(screen.getByRole("button", { name: "OK" })));
    expect(screen.getByRole("status")).toBeTruthy();
    expect(warn).toHaveBeenCalled();
  });

  it("opens the privacy page in the browser", async () => {
    const host = installFakeHost("main", { siteBase: SITE });
    render(<UsageBanner status={status(false)} setStatus={() => {}} />);
    await act(async () => void fireEvent.click(screen.getByText("What is sent")));
    expect(host.calls).toEqual([{ cmd: "plugin:opener|open_url", args: { url: `${SITE}/privacy/` } }]);
  });
});

// The Privacy switch as the root view wires it.
function Privacy({ start }: { start: TelemetryStatus | null }) {
  const [s, setS] = useState<TelemetryStatus | null>(start);
  return (
    <HelpPopover
      open
      onClose={() => {}}
      telemetry={s}
      setTelemetry={(on) => void setTelemetry(on).then(setS, () => {})}
    />
  );
}

describe("Privacy switch", () => {
  it("is hidden without a status", () => {
    installFakeHost();
    render(<Privacy start={null} />);
    expect(screen.queryByRole("switch")).toBeNull();
  });

  it("shows the host's answer and the old state after a refusal", async () => {
    const host = installFakeHost();
    let refuse = false;
    host.handle("set_telemetry", (a) => {
      if (refuse) throw "no";
      return { ...status(true), on: (a as { on: boolean }).on, notice_seen: true };
    });
    render(<Privacy start={{ ...status(true), notice_seen: true }} />);
    const toggle = screen.getByRole("switch") as HTMLInputElement;
    expect(toggle.checked).toBe(false);
    await act(async () => void fireEvent.click(toggle));
    expect(toggle.checked).toBe(true);
    refuse = true;
    await act(async () => void fireEvent.click(toggle));
    expect(toggle.checked).toBe(true);
    expect(host.calls.map((c) => c.args)).toEqual([{ on: true }, { on: false }]);
  });
});
