import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { type FakeHost, installFakeHost } from "../../platform/fakeHost";
import { setHostBridge } from "../../platform";
import { raiseReportRequest } from "../seams/reportRequest";
import { ReportHost } from "./ReportHost";
// Loaded ahead, so the sheet that the host loads on first use shows at once.
import "./ReportSheet";
import { type AnalyticsClient, setReportClients } from "./clients";
import { boxBetween, cropOf } from "./crop";
import { forgetSupportConfig, reportMessage, sendIssueReport } from "./support";

const REQUEST = { viewer: "pdf", ext: "pdf", error: "damaged at /home/a/x.pdf", path: "/home/a/x.pdf" };
const ROWS = [
  { label: "Viewer", value: "pdf (.pdf)", property: "failure_viewer" },
  { label: "App", value: "Quillfern 0.2.1", property: "app_version" },
];

interface FakeClient extends AnalyticsClient {
  log: string[];
  identified: string | null;
  availableAfter: number;
}
function fakeClient(): FakeClient {
  let asks = 0;
  const c: FakeClient = {
    log: [],
    identified: null,
    availableAfter: 0,
    identifiedId: () => c.identified,
    reset: () => {
      c.log.push("reset");
      c.identified = null;
    },
    identify: (id, props) => {
      c.log.push(`identify ${id} ${JSON.stringify(props)}`);
      c.identified = id;
    },
    conversationsAvailable: () => asks++ >= c.availableAfter,
    unavailableReason: () => null,
    sendNewConversation: async (message, email) => {
      c.log.push(`send ${email}\n${message}`);
      return { ok: true };
    },
  };
  return c;
}

let host: FakeHost;
let client: FakeClient;
beforeEach(() => {
  localStorage.clear();
  forgetSupportConfig();
  host = installFakeHost("main", { siteBase: "https://site.example", supportEmail: "help@site.example" });
  host.handle("plugin:app|version", () => "0.2.1");
  host.handle("support_config", () => ({ key: "k", host: "https://a.example" }));
  host.handle("support_details", () => ({ os: "windows", arch: "x86_64" }));
  host.handle("clean_error", () => "damaged at <path>");
  host.handle("upload_report_image", () => "https://site.example/img/1.png");
  client = fakeClient();
  setReportClients({ analytics: async () => client, screenshot: async () => "data:image/png;base64,AAAA" });
});
afterEach(() => host.uninstall());

const flush = () => act(async () => {});

describe("crop arithmetic", () => {
  it("scales the box by the pixel ratio", () => {
    expect(cropOf({ x: 10, y: 20, w: 100, h: 50 }, 1.5)).toEqual({ x: 15, y: 30, w: 150, h: 75 });
    expect(cropOf({ x: 0, y: 0, w: 7, h: 100 }, 1)).toBeNull();
    expect(cropOf({ x: 0, y: 0, w: 9, h: 8 }, 1.5)).toEqual({ x: 0, y: 0, w: 14, h: 12 });
    expect(boxBetween({ x: 50, y: 10 }, { x: 20, y: 40 })).toEqual({ x: 20, y: 10, w: 30, h: 30 });
  });
});

describe("sender", () => {
  it("builds the message with the screenshot and details", () => {
    expect(reportMessage("bug", "It froze. ", "https://s/1.png", ROWS)).toBe(
      "[Bug report]\n\nIt froze.\n\nScreenshot: https://s/1.png\n\n---\nViewer: pdf (.pdf)\nApp: Quillfern 0.2.1",
    );
    expect(reportMessage("question", "   ", null, ROWS)).toBe(
      "[Question]\n\n---\nViewer: pdf (.pdf)\nApp: Quillfern 0.2.1",
    );
  });

  it("uploads first, waits for support, identifies in lower case and resets for another address", async () => {
    client.availableAfter = 2;
    const wait = vi.fn(async () => {});
    await sendIssueReport("bug", "x", "  Ann@Example.COM ", "data:image/png;base64,AAAA", ROWS, wait);
    expect(wait).toHaveBeenCalledTimes(2);
    expect(host.calls.find((c) => c.cmd === "upload_report_image")?.args).toEqual({
      pngBase64: "data:image/png;base64,AAAA",
    });
    expect(client.log[0]).toBe(
      'identify ann@example.com {"email":"ann@example.com","failure_viewer":"pdf (.pdf)","app_version":"Quillfern 0.2.1"}',
    );
    expect(client.log[1]).toContain("Screenshot: https://site.example/img/1.png");
    await sendIssueReport("bug", "x", "bob@example.com", null, ROWS, wait);
    expect(client.log.slice(2, 4)).toEqual(["reset", expect.stringMatching(/^identify bob@/)]);
    expect(client.log[4]).not.toContain("Screenshot:");
    expect(host.calls.filter((c) => c.cmd === "upload_report_image")).toHaveLength(1);
  });

  it("stops at an upload failure and after fifty waits", async () => {
    host.handle("upload_report_image", () => {
      throw "The screenshot is too big";
    });
    await expect(sendIssueReport("bug", "x", "a@b.c", "data:", ROWS, async () => {})).rejects.toBe(
      "The screenshot is too big",
    );
    expect(client.log).toEqual([]);
    client.availableAfter = 1000;
    const wait = vi.fn(async () => {});
    await expect(sendIssueReport("bug", "x", "a@b.c", null, ROWS, wait)).rejects.toThrow(
      "Support is not available (unknown)",
    );
    expect(wait).toHaveBeenCalledTimes(50);
  });
});

describe("report sheet", () => {
  const sheet = () => screen.queryByRole("dialog", { name: "Report an issue" });

  it("from the settings menu: empty message, closed disclosure, sends and shows the address", async () => {
    localStorage.setItem("quillfern.contactEmail", '"kept@example.com"');
    render(<ReportHost context={{ label: "PDF", ext: "pdf" }} />);
    await act(async () => raiseReportRequest());
    await flush();
    const s = sheet()!;
    expect((s.querySelector("textarea") as HTMLTextAreaElement).value).toBe("");
    expect(s.querySelector("details")!.open).toBe(false);
    expect(s.querySelector("summary")!.textContent).toBe("Also sent: app version, system, kind of file");
    expect(s.querySelector("dl")!.textContent).toContain("Open documentPDF (.pdf)");
    expect((s.querySelector("input[type=email]") as HTMLInputElement).value).toBe("kept@example.com");
    fireEvent.change(s.querySelector("textarea")!, { target: { value: "Hello" } });
    fireEvent.change(s.querySelector("input[type=email]")!, { target: { value: " Me@Example.com " } });
    fireEvent.submit(s.querySelector("form")!);
    await flush();
    await flush();
    expect(localStorage.getItem("quillfern.contactEmail")).toBe('"Me@Example.com"');
    expect(sheet()!.textContent).toContain("We'll reply to Me@Example.com.");
    fireEvent.click(screen.getByRole("button", { name: "Done" }));
    expect(sheet()).toBeNull();
  });

  it("from a failure: message, rows, a kept text for the same path and a fresh sheet for another", async () => {
    render(<ReportHost context={null} />);
    await act(async () => raiseReportRequest(REQUEST));
    await flush();
    const s = sheet()!;
    expect((s.querySelector("textarea") as HTMLTextAreaElement).value).toBe("A document didn't open.\n\n");
    expect(s.querySelector("details")!.open).toBe(true);
    expect(s.querySelector("dl")!.textContent).toContain("Errordamaged at <path>");
    fireEvent.change(s.querySelector("textarea")!, { target: { value: "typed" } });
    await act(async () => raiseReportRequest({ ...REQUEST, error: "again" }));
    await flush();
    expect((sheet()!.querySelector("textarea") as HTMLTextAreaElement).value).toBe("typed");
    await act(async () => raiseReportRequest({ ...REQUEST, path: "/other.pdf" }));
    await flush();
    expect((sheet()!.querySelector("textarea") as HTMLTextAreaElement).value).toBe(
      "A document didn't open.\n\n",
    );
  });

  it("while sending, the button shows the open-circle spinner", async () => {
    client.sendNewConversation = () => new Promise(() => {});
    render(<ReportHost context={null} />);
    await act(async () => raiseReportRequest());
    await flush();
    const s = sheet()!;
    fireEvent.change(s.querySelector("textarea")!, { target: { value: "Hi" } });
    fireEvent.change(s.querySelector("input[type=email]")!, { target: { value: "a@b.c" } });
    fireEvent.submit(s.querySelector("form")!);
    await flush();
    const send = s.querySelector(".report-send")!;
    expect(send.textContent).toBe("Sending");
    expect(send.querySelector("svg.spin")!.classList).toContain("lucide-loader-circle");
  });

  it("a failed send offers the mail instead", async () => {
    client.sendNewConversation = async () => null;
    render(<ReportHost context={null} />);
    await act(async () => raiseReportRequest());
    await flush();
    const s = sheet()!;
    fireEvent.change(s.querySelector("textarea")!, { target: { value: "Hi" } });
    fireEvent.change(s.querySelector("input[type=email]")!, { target: { value: "a@b.c" } });
    vi.spyOn(console, "error").mockImplementation(() => {});
    fireEvent.submit(s.querySelector("form")!);
    await flush();
    await flush();
    expect(screen.getByRole("alert").textContent).toContain("The report did not send.");
    fireEvent.click(screen.getByText("Email it instead"));
    await flush();
    const open = host.calls.find((c) => c.cmd === "plugin:opener|open_url")!.args as { url: string };
    expect(open.url).toMatch(/^mailto:[^?]+\?subject=Quillfern%20%5BBug%20report%5D&body=Hi%0A%0A---%0A/);
  });

  it("picks an area, keeps it when the picker is cancelled, and leaves the sheet out of the picture", async () => {
    const shots: { filtered: boolean }[] = [];
    setReportClients({
      screenshot: async (_, options) => {
        const backdrop = document.querySelector(".side-sheet-backdrop")!;
        shots.push({ filtered: !options.filter(backdrop) && (backdrop as HTMLElement).hidden });
        return "data:image/png;base64,AAAA";
      },
    });
    vi.stubGlobal("requestAnimationFrame", (f: FrameRequestCallback) => setTimeout(() => f(0), 0));
    render(<ReportHost context={null} />);
    await act(async () => raiseReportRequest());
    await flush();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Pick an area" }));
      for (let i = 0; i < 50 && shots.length === 0; i++) await new Promise((r) => setTimeout(r, 10));
    });
    await flush();
    expect(shots).toEqual([{ filtered: true }]);
    const picker = screen.getByRole("dialog", { name: "Pick an area for the screenshot" });
    fireEvent.pointerDown(picker, { clientX: 10, clientY: 10 });
    fireEvent.pointerUp(picker, { clientX: 17, clientY: 110 });
    expect(screen.getByText(/Drag over the part of the window/)).toBeTruthy();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByRole("dialog", { name: "Pick an area for the screenshot" })).toBeNull();
    expect(sheet()).not.toBeNull();
  });

  it("without support settings opens a mail draft; a pop-out or plain page has no sheet", async () => {
    host.handle("support_config", () => {
      throw "no";
    });
    render(<ReportHost context={null} />);
    await act(async () => raiseReportRequest());
    await flush();
    expect(sheet()).toBeNull();
    const open = host.calls.find((c) => c.cmd === "plugin:opener|open_url")!.args as { url: string };
    expect(open.url).toBe(
      "mailto:help@site.example?subject=Quillfern%20issue&body=%0A%0A---%0AQuillfern%200.2.1%20on%20Linux",
    );
    setHostBridge(undefined);
  });
});
