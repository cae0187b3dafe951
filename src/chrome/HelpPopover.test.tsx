import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { installFakeHost } from "../platform/fakeHost";
import { setHostBridge } from "../platform";
import { HelpPopover } from "./HelpPopover";

afterEach(() => setHostBridge(undefined));

const SITE = "http://127.0.0.1:8123";

describe("HelpPopover", () => {
  it("links to the site base the host gives, opening pages outside the window", async () => {
    const host = installFakeHost("main", { siteBase: SITE });
    const onClose = vi.fn();
    render(
      <HelpPopover
        open
        onClose={onClose}
        telemetry={{ available: true, on: false, notice_seen: true, existing: true }}
        setTelemetry={() => {}}
      />,
    );
    const links = [...document.querySelectorAll("a")].map((a) => [a.textContent, a.getAttribute("href")]);
    expect(links).toEqual([
      ["Website", `${SITE}/`],
      ["Getting started", `${SITE}/docs/`],
      ["Troubleshoot", `${SITE}/docs/troubleshoot/`],
      ["Known limitations", `${SITE}/docs/known-limitations/`],
      ["What is sent", `${SITE}/privacy/`],
    ]);

    await act(async () => void fireEvent.click(screen.getByText("What is sent")));
    expect(onClose).not.toHaveBeenCalled();
    await act(async () => void fireEvent.click(screen.getByText("Troubleshoot")));
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(host.calls).toEqual([
      { cmd: "plugin:opener|open_url", args: { url: `${SITE}/privacy/` } },
      { cmd: "plugin:opener|open_url", args: { url: `${SITE}/docs/troubleshoot/` } },
    ]);
  });
});
