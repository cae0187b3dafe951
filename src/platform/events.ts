import { inApp, invoke, listen } from "./bridge";

/** Sends an event to every window (fire and forget callers catch). */
export function emit(event: string, payload: unknown = null): Promise<void> {
  return invoke("plugin:event|emit", { event, payload });
}

/** Sends an event to the window with that label. */
export function emitTo(
  target: string,
  event: string,
  payload: unknown = null,
): Promise<void> {
  return invoke("plugin:event|emit_to", { target, event, payload });
}

export interface Position {
  x: number;
  y: number;
}

/** Files dragged over this window, as the host reports them. */
export type DragDropEvent =
  | { type: "enter"; paths: string[]; position: Position }
  | { type: "over"; position: Position }
  | { type: "drop"; paths: string[]; position: Position }
  | { type: "leave" };

interface DragPayload {
  paths?: unknown;
  position?: Partial<Position>;
}

function positionOf(p: DragPayload | null): Position {
  return { x: Number(p?.position?.x) || 0, y: Number(p?.position?.y) || 0 };
}

function pathsOf(p: DragPayload | null): string[] {
  const paths = p?.paths;
  return Array.isArray(paths)
    ? paths.filter((x): x is string => typeof x === "string")
    : [];
}

/** Listens to file drags over this window; returns the unlisten call. */
export function onDragDropEvent(
  handler: (event: DragDropEvent) => void,
): () => void {
  if (!inApp) return () => {};
  const stops = [
    listen<DragPayload | null>("drag-enter", (p) =>
      handler({ type: "enter", paths: pathsOf(p), position: positionOf(p) }),
    ),
    listen<DragPayload | null>("drag-over", (p) =>
      handler({ type: "over", position: positionOf(p) }),
    ),
    listen<DragPayload | null>("drag-drop", (p) =>
      handler({ type: "drop", paths: pathsOf(p), position: positionOf(p) }),
    ),
    listen("drag-leave", () => handler({ type: "leave" })),
  ];
  return () => stops.forEach((stop) => stop());
}
