import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { type FakeHost, installFakeHost } from "../../platform/fakeHost";
import { WhatsNewSheet } from "./WhatsNewSheet";
import { useWhatsNew } from "./useWhatsNew";

const NOTE = {
  version: "0.2.1",
  title: "0.2.1 (June)",
  date: "Tue, 02 Jun 2026 10:00:00 GMT",
  html: '<p>Better.</p><script>x()</script><a href="http://plain/">plain</a>',
};

let host: FakeHost;
let notes: unknown;
beforeEach(() => {
  localStorage.clear();
  host = installFakeHost("main", { siteBase: "https://site.example" });
  host.handle("plugin:app|version", () => "0.2.1");
  notes = NOTE;
  host.handle("whats_new", () => notes);
});
afterEach(() => host.uninstall());

function Probe({ existing }: { existing: boolean }) {
  const w = useWhatsNew(existing);
  return (
    <>
      <button onClick={w.show}>menu</button>
      {w.open && <WhatsNewSheet release={w.release} loading={w.loading} onClose={w.close} />}
    </>
  );
}
const flush = () => act(async () => {});
const asked = () => host.calls.filter((c) => c.cmd === "whats_new").map((c) => c.args);
const seen = () => localStorage.getItem("quillfern.whatsNewSeen");

describe("release notes", () => {
  it("a new installation stores the version and shows nothing, then or later", async () => {
    const first = render(<Probe existing={false} />);
    await flush();
    expect(seen()).toBe('"0.2.1"');
    first.unmount();
    render(<Probe existing={true} />);
    await flush();
    expect(asked()).toEqual([]);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("after an update shows the note once, cleaned, and stores it as seen on close", async () => {
    localStorage.setItem("quillfern.whatsNewSeen", '"0.2.0"');
    render(<Probe existing={true} />);
    await flush();
    expect(asked()).toEqual([{ version: "0.2.1", latest: false }]);
    const dialog = screen.getByRole("dialog", { name: "What's new" });
    expect(dialog.textContent).toContain("0.2.1 (June)");
    expect(dialog.querySelector("script")).toBeNull();
    expect(screen.getByText("plain").getAttribute("href")).toBeNull();
    expect(screen.getByText("Read the full notes").getAttribute("href")).toBe(
      "https://site.example/docs/releases/0-2-1/",
    );
    fireEvent.click(screen.getByText("Read the full notes"));
    await flush();
    expect(host.calls.at(-1)).toEqual({
      cmd: "plugin:opener|open_url",
      args: { url: "https://site.example/docs/releases/0-2-1/" },
    });
    fireEvent.click(screen.getByRole("button", { name: "Got it" }));
    expect(seen()).toBe('"0.2.1"');
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("without a note for the version asks again at the next start; the menu asks for the latest", async () => {
    localStorage.setItem("quillfern.whatsNewSeen", '"0.2.0"');
    notes = null;
    render(<Probe existing={true} />);
    await flush();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(seen()).toBe('"0.2.0"');
    fireEvent.click(screen.getByText("menu"));
    await flush();
    expect(asked().at(-1)).toEqual({ version: "0.2.1", latest: true });
    expect(screen.getByRole("dialog").textContent).toContain("The notes couldn't be loaded.");
    fireEvent.keyDown(document, { key: "Escape" });
    expect(seen()).toBe('"0.2.1"');
  });
});
