// A viewer whose module loads on first use. Until the module is in, the view
// shows "Loading" through its own state, not by suspending: a suspense
// boundary that has shown its fallback holds the loaded content back until
// 300 ms have passed, so every first opening of a kind would wait for that.
import { createElement, useEffect, useState } from "react";
import type { ComponentType } from "react";

import { LoadingView } from "./services/ViewerMessages";
import type { ViewerProps } from "./types";

export type ViewerModule = { viewer: { Component: ComponentType<ViewerProps> } };

export interface LazyViewer {
  Component: ComponentType<ViewerProps>;
  /** Loads the module once; after a failure the next call tries again. */
  load(): Promise<ComponentType<ViewerProps>>;
}

export function lazyViewer(loadModule: () => Promise<ViewerModule>): LazyViewer {
  let loaded: ComponentType<ViewerProps> | null = null;
  let loading: Promise<ComponentType<ViewerProps>> | null = null;
  const load = () =>
    (loading ??= loadModule().then(
      (module) => (loaded = module.viewer.Component),
      (error: unknown) => {
        loading = null;
        throw error;
      },
    ));

  function LazyViewerView(props: ViewerProps) {
    const [View, setView] = useState(() => loaded);
    const [failure, setFailure] = useState<{ error: unknown } | null>(null);
    useEffect(() => {
      if (View) return;
      let live = true;
      load().then(
        (component) => live && setView(() => component),
        (error: unknown) => live && setFailure({ error }),
      );
      return () => {
        live = false;
      };
    }, [View]);
    // The pane's error boundary shows the failure, as for a failed render.
    if (failure) throw failure.error;
    return View ? createElement(View, props) : createElement(LoadingView);
  }

  return { Component: LazyViewerView, load };
}
