import { Grid3x3, RotateCcw } from "lucide-react";
import { useEffect, useRef, useState } from "react";

import { IconButton } from "../../components";
import { countLabel } from "../services/countLabel";
import { useStatistics } from "../services/contexts";
import { readBytes, useLoadState, workerSource } from "../services/loaders";
import { FailureView, LoadingView } from "../services/ViewerMessages";
import { ViewerToolbar } from "../services/ViewerToolbar";
import { useViewState } from "../services/viewState";
import type { ViewerProps } from "../types";
import { parsedInWorker } from "./modelClient";
import type { SceneHandle } from "./openScene";
import "./ModelView.css";

type Shown = { handle: SceneHandle } | { message: string } | null;

export function ModelView({ doc, zoom }: ViewerProps) {
  // STL, PLY and OBJ go to the worker as the address it fetches.
  const loaded = useLoadState(doc, (path) => (parsedInWorker(doc.ext) ? workerSource(path) : readBytes(path)));
  const [wireframe, setWireframe] = useViewState(doc, "wireframe", false);
  const [shown, setShown] = useState<Shown>(null);
  const stageRef = useRef<HTMLDivElement>(null);
  const bytes = loaded.state === "ready" ? loaded.value : null;
  // An address stays the same when the file changes: the stamp opens it again.
  const stamp = typeof bytes === "string" ? doc.modified : 0;
  const handle = shown && "handle" in shown ? shown.handle : null;

  useEffect(() => {
    const stage = stageRef.current;
    if (!bytes || !stage) return;
    let live = true;
    let opened: SceneHandle | null = null;
    setShown(null);
    import("./openScene")
      .then((m) => m.openScene(stage, bytes, doc.ext, doc.path))
      .then(
        (made) => {
          if (!live) return made.dispose();
          opened = made;
          setShown({ handle: made });
        },
        (error: unknown) => live && setShown({ message: error instanceof Error ? error.message : String(error) }),
      );
    return () => {
      live = false;
      opened?.dispose();
    };
  }, [bytes, doc.ext, doc.path, stamp]);

  useEffect(() => handle?.setZoom(zoom), [handle, zoom]);
  useEffect(() => handle?.setWireframe(wireframe), [handle, wireframe]);

  useStatistics(doc, [
    handle ? (handle.points > 0 ? countLabel(handle.points, "point") : countLabel(handle.triangles, "triangle")) : null,
  ]);

  if (loaded.state === "error") return <FailureView message={loaded.message} />;
  if (shown && "message" in shown) return <FailureView message={`This model could not be shown. ${shown.message}`} />;

  return (
    <div className="model-view">
      <ViewerToolbar>
        <IconButton label="Reset view" icon={RotateCcw} disabled={!handle} onClick={() => handle?.reset()} />
        <IconButton
          label={wireframe ? "Show solid" : "Show wireframe"}
          icon={Grid3x3}
          aria-pressed={wireframe}
          disabled={!handle}
          onClick={() => setWireframe((on) => !on)}
        />
      </ViewerToolbar>
      <div className="model-stage" ref={stageRef} />
      {handle ? (
        <p className="model-hint">Drag to turn. Scroll to move closer. Right-drag to slide.</p>
      ) : (
        <div className="model-loading">
          <LoadingView />
        </div>
      )}
    </div>
  );
}
