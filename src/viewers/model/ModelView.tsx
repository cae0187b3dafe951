import { Grid3x3, RotateCcw } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";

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

// What was made of one source: after a change on disk a failure of the old
// file no longer hides the stage the new one is opened into.
type Shown = { source: object } & ({ handle: SceneHandle } | { message: string });

export function ModelView({ doc, zoom }: ViewerProps) {
  // STL, PLY and OBJ go to the worker as the address it fetches.
  const loaded = useLoadState(doc, (path) => (parsedInWorker(doc.ext) ? workerSource(path) : readBytes(path)));
  const [wireframe, setWireframe] = useViewState(doc, "wireframe", false);
  const [made, setShown] = useState<Shown | null>(null);
  const stageRef = useRef<HTMLDivElement>(null);
  const bytes = loaded.state === "ready" ? loaded.value : null;
  // An address stays the same when the file changes: the stamp opens it again.
  const stamp = typeof bytes === "string" ? doc.modified : 0;
  const source = useMemo(() => ({ bytes, stamp }), [bytes, stamp]);
  const shown = made?.source === source ? made : null;
  const handle = shown && "handle" in shown ? shown.handle : null;

  useEffect(() => {
    const stage = stageRef.current;
    if (!source.bytes || !stage) return;
    const bytes = source.bytes;
    let live = true;
    let opened: SceneHandle | null = null;
    import("./openScene")
      .then((m) => m.openScene(stage, bytes, doc.ext, doc.path))
      .then(
        (scene) => {
          if (!live) return scene.dispose();
          opened = scene;
          setShown({ source, handle: scene });
        },
        (error: unknown) =>
          live && setShown({ source, message: error instanceof Error ? error.message : String(error) }),
      );
    return () => {
      live = false;
      opened?.dispose();
    };
  }, [source, doc.ext, doc.path]);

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
