import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { installFakeHost } from "../platform/fakeHost";
import type { FakeHost } from "../platform/fakeHost";
import { SettingsMenu } from "./SettingsMenu";
import type { CheckResult } from "./updateCheck";
import { setManualCheck } from "./updateCheck";

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost();
  host.handle("plugin:app|version", () => "0.2.1");
});
afterEach(() => {
  cleanup();
  host.uninstall();
  setManualCheck(null);
});

const menu = () =>
  render(
    <SettingsMenu
      openDefaultApps={() => {}}
      openWhatsNew={() => {}}
      telemetry={null}
      setTelemetry={() => {}}
    />,
  );
const settingsButton = () => screen.getByRole("button", { name: /^Settings/ });
const row = (name: string | RegExp) => screen.getByRole("button", { name });

describe("SettingsMenu", () => {
  it("shows the version and toggles the menu from its button", async () => {
    menu();
    await act(async () => {});
    expect(settingsButton().textContent).toContain("Version 0.2.1");
    fireEvent.click(settingsButton());
    expect(screen.getByRole("dialog", { name: "Settings" })).toBeTruthy();
    fireEvent.click(row("Appearance"));
    expect(screen.queryByRole("dialog", { name: "Settings" })).toBeNull();
    const sections = [...screen.getByRole("dialog", { name: "Appearance" }).querySelectorAll(".section-label")];
    expect(sections.map((s) => s.textContent)).toEqual(["Style", "Colours", "Accent"]);
    expect(settingsButton().getAttribute("aria-expanded")).toBe("true");
    fireEvent.click(settingsButton());
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  // [banner's answer, text after the check]
  const checks: [CheckResult | null, string][] = [
    ["current", "You are up to date"],
    ["error", "Could not check for updates"],
    ["available", "Check for updates"],
    [null, "Could not check for updates"],
  ];
  it.each(checks)("a check answered %s reads %s", async (answer, text) => {
    let finish = (_: CheckResult) => {};
    if (answer) setManualCheck(() => new Promise((resolve) => (finish = resolve)));
    menu();
    fireEvent.click(settingsButton());
    fireEvent.click(row("Check for updates"));
    if (answer) {
      expect((row("Checking...") as HTMLButtonElement).disabled).toBe(true);
      await act(async () => finish(answer));
    } else {
      await act(async () => {});
    }
    expect((row(text) as HTMLButtonElement).disabled).toBe(false);
  });

  it("raises a report request without detail", () => {
    const seen: Event[] = [];
    window.addEventListener("quillfern:report", (e) => seen.push(e), { once: true });
    menu();
    fireEvent.click(settingsButton());
    fireEvent.click(row("Report an issue"));
    expect(seen).toHaveLength(1);
    expect((seen[0] as CustomEvent).detail).toBeNull();
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
