import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installFakeHost } from "../platform/fakeHost";
import type { FakeHost } from "../platform/fakeHost";
import type { DocumentRecord } from "../viewers/types";
import { StatusBar } from "./StatusBar";

const doc = (path: string): DocumentRecord => ({
  path,
  name: path.slice(path.lastIndexOf("/") + 1),
  ext: "log",
  size: 1536,
  modified: 0,
  isText: true,
});

let host: FakeHost;
beforeEach(() => {
  vi.useFakeTimers();
  host = installFakeHost();
});
afterEach(() => {
  cleanup();
  host.uninstall();
  vi.useRealTimers();
});

const press = async (label: string) => {
  fireEvent.click(screen.getByRole("button", { name: label }));
  await act(async () => {});
};
const message = () => screen.queryByRole("status");
const elapse = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

describe("StatusBar", () => {
  it("shows the facts and the statistics line", () => {
    render(<StatusBar doc={doc("/v/app.log")} kindLabel="Plain text (LOG)" statistics={["3 words", "1 line"]} />);
    const items = [...document.querySelectorAll(".statusbar-info > span")].map((n) => n.textContent);
    expect(items[0]).toBe("Plain text (LOG)");
    expect(items[1]).toBe("1.5 KB");
    expect(items[2]).toMatch(/^Modified /);
    expect(items.slice(-2)).toEqual(["3 words", "1 line"]);
  });

  it("copies, reveals and opens a terminal through the host", async () => {
    render(<StatusBar doc={doc("/v/app.log")} kindLabel="x" statistics={undefined} />);
    await press("Copy Path");
    await press("Copy Folder Path");
    await press("Show in Files");
    await press("Open in Terminal");
    expect(host.calls).toEqual([
      { cmd: "plugin:clipboard-manager|write_text", args: { text: "/v/app.log" } },
      { cmd: "plugin:clipboard-manager|write_text", args: { text: "/v" } },
      { cmd: "plugin:opener|reveal_item_in_dir", args: { paths: ["/v/app.log"] } },
      { cmd: "open_terminal", args: { path: "/v/app.log" } },
    ]);
  });

  it("keeps an ok message 2 s from its last showing, a failure 5 s", async () => {
    render(<StatusBar doc={doc("/v/app.log")} kindLabel="x" statistics={undefined} />);
    await press("Copy Path");
    expect(message()?.textContent).toBe("Path copied");
    elapse(1500);
    await press("Copy Path");
    elapse(1500);
    expect(message()?.textContent).toBe("Path copied");
    elapse(600);
    expect(message()).toBeNull();

    host.handle("open_terminal", () => {
      throw "No terminal was found.";
    });
    await press("Open in Terminal");
    expect(message()?.className).toBe("status statusbar-error");
    expect(message()?.textContent).toBe("No terminal was found.");
    elapse(4900);
    expect(message()).not.toBeNull();
    elapse(200);
    expect(message()).toBeNull();
  });

  it("drops the message when the document changes", async () => {
    const view = render(<StatusBar doc={doc("/v/app.log")} kindLabel="x" statistics={undefined} />);
    await press("Copy Path");
    view.rerender(<StatusBar doc={doc("/v/other.log")} kindLabel="x" statistics={undefined} />);
    expect(message()).toBeNull();
  });
});
