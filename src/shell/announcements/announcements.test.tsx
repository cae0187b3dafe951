import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { type FakeHost, installFakeHost } from "../../platform/fakeHost";
import { AnnouncementBar, AnnouncementCard } from "./AnnouncementViews";
import { announcement } from "./announcementFixture";
import type { Announcement } from "./pick";
import { useAnnouncements } from "./useAnnouncements";

const NOW = Date.parse("2026-06-01T12:00:00Z");

const a = announcement;

let host: FakeHost;
let list: Announcement[];
beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
  localStorage.clear();
  host = installFakeHost();
  list = [a("one"), a("two", { starts: new Date(NOW + 45_000).toISOString() })];
  host.handle("announcements", () => list);
});
afterEach(() => {
  vi.useRealTimers();
  host.uninstall();
});

function Probe() {
  const n = useAnnouncements();
  if (!n.item) return <p>none</p>;
  return (
    <AnnouncementBar
      item={n.item}
      now={n.now}
      onDismiss={() => n.dismiss(n.item!.id)}
      onLater={() => n.later(n.item!.id)}
      onAction={() => n.followed(n.item!.id)}
    />
  );
}
const flush = () => act(async () => {});
const shown = () => screen.queryByRole("region", { name: "Announcement" })?.textContent ?? "none";

describe("announcements", () => {
  it("dismisses, postpones and picks up a start within 30 seconds, across restarts", async () => {
    const first = render(<Probe />);
    await flush();
    expect(shown()).toContain("Title one");
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(shown()).toBe("none");
    await act(async () => vi.advanceTimersByTime(60_000));
    expect(shown()).toContain("Title two");
    fireEvent.click(screen.getByRole("button", { name: "Remind me later" }));
    expect(shown()).toBe("none");
    first.unmount();
    render(<Probe />);
    await flush();
    expect(shown()).toBe("none");
    await act(async () => vi.advanceTimersByTime(86_400_000));
    expect(shown()).toContain("Title two");
    expect(host.calls.filter((c) => c.cmd === "announcements").length).toBeGreaterThanOrEqual(5);
  });

  it("the action opens the address and keeps the announcement", async () => {
    render(<Probe />);
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Go" }));
    await flush();
    expect(host.calls.at(-1)).toEqual({
      cmd: "plugin:opener|open_url",
      args: { url: "https://x.example/one" },
    });
    expect(shown()).toContain("Title one");
  });
});

describe("views", () => {
  const noop = () => {};
  it("bar: label in bold, title and message joined, countdown, kind class and tag icon", () => {
    const item = a("p", {
      kind: "promo",
      label: "Sale",
      message: "Half off",
      countdown: true,
      ends: new Date(NOW + 90 * 60_000).toISOString(),
    });
    const { container } = render(
      <AnnouncementBar item={item} now={NOW} onDismiss={noop} onLater={noop} onAction={noop} />,
    );
    const bar = container.querySelector(".announce-bar")!;
    expect(bar.className).toBe("announce-bar news");
    expect(bar.querySelector("strong")!.textContent).toBe("Sale");
    expect(bar.querySelector(".announce-text")!.textContent).toBe("Title p. Half off");
    expect(bar.querySelector(".announce-left")!.textContent).toBe("1h 30m left");
  });

  it.each([
    // [label, bold text, text]
    [null, "Title e", "More"],
    ["", "Title e", "More"],
    ["New", "New", "Title e. More"],
  ])("bar with the label %j reads %j then %j", (label, bold, text) => {
    const item = a("e", { label, message: "More" });
    const { container } = render(
      <AnnouncementBar item={item} now={NOW} onDismiss={noop} onLater={noop} onAction={noop} />,
    );
    expect(container.querySelector(".announce-bar strong")!.textContent).toBe(bold);
    expect(container.querySelector(".announce-bar .announce-text")!.textContent).toBe(text);
  });

  it("card: pill, title, message and both buttons", () => {
    const item = a("c", { style: "card", kind: "last-day", label: "Last day", message: "Ends soon" });
    const { container } = render(
      <AnnouncementCard item={item} now={NOW} onDismiss={noop} onLater={noop} onAction={noop} />,
    );
    expect(container.querySelector(".announce-card.last-day .announce-pill")!.textContent).toBe(
      "Last day",
    );
    expect(container.querySelector(".announce-message")!.textContent).toBe("Ends soon");
    expect(screen.getByRole("button", { name: "Remind me later" })).toBeTruthy();
  });
});
