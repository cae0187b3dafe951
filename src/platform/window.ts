import { inApp, invoke, windowLabel } from "./bridge";

export type NativeTheme = "light" | "dark" | null;

/** Operations on the window this page runs in. */
export const currentWindow = {
  get label(): string {
    return windowLabel();
  },
  title: (): Promise<string> => invoke("plugin:window|title", {}),
  setTitle: (value: string): Promise<void> =>
    invoke("plugin:window|set_title", { value }),
  setFocus: (): Promise<void> => invoke("plugin:window|set_focus", {}),
  setAlwaysOnTop: (value: boolean): Promise<void> =>
    invoke("plugin:window|set_always_on_top", { value }),
  /** null follows the system's theme. */
  setTheme: (value: NativeTheme): Promise<void> =>
    invoke("plugin:window|set_theme", { value }),
  startDragging: (): Promise<void> =>
    invoke("plugin:window|start_dragging", {}),
  close: (): Promise<void> => invoke("plugin:window|close", {}),
};

export interface WindowOptions {
  label: string;
  /** Page of the app origin; "index.html" for every window of ours. */
  url?: string;
  title: string;
  width: number;
  height: number;
  minWidth?: number;
  minHeight?: number;
  focus?: boolean;
  alwaysOnTop?: boolean;
}

/** Creates a web-view window (the pop-out windows). */
export function createWindow(options: WindowOptions): Promise<void> {
  const { url = "index.html", focus = true, alwaysOnTop = false } = options;
  return invoke("plugin:webview|create_webview_window", {
    options: { ...options, url, focus, alwaysOnTop },
  });
}

/** Attribute that marks an element as a handle for moving the window. */
export const DRAG_REGION = "data-drag-region";

/**
 * A primary-button press on an element that carries the drag-region mark
 * itself (not on a control inside it) starts moving the window.
 */
export function installDragRegions(doc: Document = document): () => void {
  if (!inApp) return () => {};
  const onDown = (e: MouseEvent) => {
    const target = e.target;
    if (e.button !== 0 || !(target instanceof Element)) return;
    if (!target.hasAttribute(DRAG_REGION)) return;
    e.preventDefault();
    currentWindow.startDragging().catch((err: unknown) => {
      console.error("start dragging:", err);
    });
  };
  doc.addEventListener("mousedown", onDown);
  return () => doc.removeEventListener("mousedown", onDown);
}
