import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { setHostBridge } from "../platform";
import { installFakeHost } from "../platform/fakeHost";
import { ErrorBoundary } from "./ErrorBoundary";

// The stack parser loads on the first report; have it ready.
beforeAll(() => import("@posthog/core/error-tracking"));
afterEach(() => setHostBridge(undefined));

function Boom({ value }: { value: unknown }): never {
  throw value;
}

describe("ErrorBoundary", () => {
  it("shows the crash page and reports the drawing error once with its component stack", async () => {
    const host = installFakeHost();
    vi.spyOn(console, "error").mockImplementation(() => {});
    render(
      <ErrorBoundary>
        <Boom value={new RangeError("drawn wrong")} />
      </ErrorBoundary>,
    );
    const page = screen.getByRole("main");
    expect(page.className).toBe("status-page crash-page");
    expect(screen.getByRole("heading", { level: 2 }).textContent).toBe("Something went wrong");
    expect(page.textContent).toContain(
      "The window hit an error it could not recover from. Your files are safe.",
    );
    expect(screen.getByRole("button").className).toBe("suggested pill");
    expect(screen.getByRole("button").textContent).toBe("Reload the window");
    await vi.waitFor(() => expect(host.calls).toHaveLength(1), { timeout: 4000 });
    const { error } = host.calls[0]!.args as {
      error: { source: string; name: string; message: string; component_stack: string };
    };
    expect(error).toMatchObject({ source: "render", name: "RangeError", message: "drawn wrong" });
    expect(error.component_stack).toContain("Boom");
  });

  it("shows the fallback for a thrown string and draws again when the reset key changes", async () => {
    installFakeHost();
    vi.spyOn(console, "error").mockImplementation(() => {});
    const fallback = (e: Error) => <p>Failed: {e.message}</p>;
    const { rerender } = render(
      <ErrorBoundary fallback={fallback} resetKey="a:1">
        <Boom value="plain" />
      </ErrorBoundary>,
    );
    expect(screen.getByText("Failed: plain")).toBeTruthy();
    rerender(
      <ErrorBoundary fallback={fallback} resetKey="a:1">
        <p>fine</p>
      </ErrorBoundary>,
    );
    expect(screen.queryByText("fine")).toBeNull();
    await act(async () =>
      rerender(
        <ErrorBoundary fallback={fallback} resetKey="a:2">
          <p>fine</p>
        </ErrorBoundary>,
      ),
    );
    expect(screen.getByText("fine")).toBeTruthy();
  });
});
