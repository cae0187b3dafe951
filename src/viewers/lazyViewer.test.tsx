import { act, cleanup, render, screen } from "@testing-library/react";
import { Component, Suspense } from "react";
import type { ComponentType, ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { lazyViewer } from "./lazyViewer";
import type { ViewerModule } from "./lazyViewer";
import type { DocumentRecord, ViewerProps } from "./types";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const doc: DocumentRecord = { path: "/d/a.pdf", name: "a.pdf", ext: "pdf", size: 1, modified: 1, isText: false };
const Shown = ({ doc }: ViewerProps) => <p>shown {doc.name}</p>;

class Boundary extends Component<{ children: ReactNode }, { message: string | null }> {
  state = { message: null };
  static getDerivedStateFromError(error: Error) {
    return { message: error.message };
  }
  render() {
    return this.state.message ?? this.props.children;
  }
}

/** The viewer as the pane holds it: inside an error boundary and a suspense boundary. */
function inPane(View: ComponentType<ViewerProps>) {
  return render(
    <Boundary>
      <Suspense fallback={<p>fallback</p>}>
        <View doc={doc} zoom={1} onOpenPath={() => {}} />
      </Suspense>
    </Boundary>,
  );
}

function deferred() {
  let resolve!: (module: ViewerModule) => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<ViewerModule>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

describe("lazyViewer", () => {
  it("shows Loading without suspending, then the viewer as soon as its module is in", async () => {
    const module = deferred();
    const { Component: View } = lazyViewer(() => module.promise);
    inPane(View);
    // A boundary that showed its fallback holds what comes next back for 300 ms.
    expect(screen.queryByText("fallback")).toBeNull();
    expect(screen.getByText("Loading")).toBeTruthy();
    await act(async () => module.resolve({ viewer: { Component: Shown } }));
    expect(screen.getByText("shown a.pdf")).toBeTruthy();
  });

  it("shows a viewer whose module was loaded ahead on its first drawing", async () => {
    const load = vi.fn(async () => ({ viewer: { Component: Shown } }));
    const viewer = lazyViewer(load);
    await viewer.load();
    inPane(viewer.Component);
    expect(screen.getByText("shown a.pdf")).toBeTruthy();
    expect(load).toHaveBeenCalledOnce();
  });

  it("hands a failed load to the error boundary, and tries again next time", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const first = deferred();
    const load = vi.fn().mockReturnValueOnce(first.promise).mockResolvedValue({ viewer: { Component: Shown } });
    const { Component: View } = lazyViewer(load);
    const failed = inPane(View);
    await act(async () => first.reject(new Error("chunk missing")));
    expect(screen.getByText("chunk missing")).toBeTruthy();
    failed.unmount();
    inPane(View);
    await act(async () => {});
    expect(screen.getByText("shown a.pdf")).toBeTruthy();
  });
});
