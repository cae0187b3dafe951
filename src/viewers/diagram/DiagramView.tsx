import { useEffect, useLayoutEffect, useRef, useState } from "react";

import { ViewChoice } from "../code/ViewChoice";
import { useStatistics } from "../services/contexts";
import { useTextLoader } from "../services/loaders";
import { FailureView, LoadingView } from "../services/ViewerMessages";
import { ViewerToolbar } from "../services/ViewerToolbar";
import { useViewState } from "../services/viewState";
import type { ViewerProps } from "../types";
import type { DiagramImage } from "./svgPicture";
import "./DiagramView.css";

const TEXTUAL = new Set(["mmd", "mermaid", "dot", "gv"]);
const MARGIN = 24;

/** Fits the picture into the area (never enlarging it), then applies the pane's zoom. */
export function diagramScale(image: { width: number; height: number } | null, area: { width: number; height: number }, zoom: number): number {
  let fit = 1;
  if (image && area.width > 0) {
    fit = Math.min(1, (area.width - 2 * MARGIN) / image.width, (area.height - 2 * MARGIN) / image.height);
  }
  return Math.max(0.02, fit) * zoom;
}

export function DiagramView({ doc, zoom }: ViewerProps) {
  const textual = TEXTUAL.has(doc.ext);
  const [source, setSource] = useViewState(doc, "source", false);
  const loaded = useTextLoader(doc);
  const showSource = textual && source;

  return (
    <div className="diagram-view">
      {textual && (
        <ViewerToolbar>
          <ViewChoice
            label="View"
            choices={[
              { id: "diagram", label: "Diagram" },
              { id: "source", label: "Source" },
            ]}
            value={showSource ? "source" : "diagram"}
            onChange={(choice) => setSource(choice === "source")}
          />
        </ViewerToolbar>
      )}
      {loaded.state === "loading" ? (
        <LoadingView />
      ) : loaded.state === "error" ? (
        <FailureView message={loaded.message} />
      ) : showSource ? (
        <pre className="diagram-source">{loaded.value}</pre>
      ) : (
        <Drawing doc={doc} text={loaded.value} zoom={zoom} />
      )}
    </div>
  );
}

function Drawing({ doc, text, zoom }: { doc: ViewerProps["doc"]; text: string; zoom: number }) {
  const [image, setImage] = useState<DiagramImage | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [area, setArea] = useState({ width: 0, height: 0 });
  const areaRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    let live = true;
    setFailure(null);
    import("./renderDiagram")
      .then((m) => m.renderDiagram(text, doc.ext))
      .then(
        (drawn) => live && setImage(drawn),
        (error: unknown) => live && setFailure(error instanceof Error ? error.message : String(error)),
      );
    return () => {
      live = false;
    };
  }, [text, doc.ext]);

  useLayoutEffect(() => {
    const element = areaRef.current;
    if (!element) return;
    const measure = () => setArea({ width: element.clientWidth, height: element.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [failure === null]);

  useStatistics(doc, [image ? `${Math.round(image.width)} × ${Math.round(image.height)}` : null]);

  if (failure !== null) return <FailureView message={`This diagram could not be drawn. ${failure}`} />;
  const scale = diagramScale(image, area, zoom);
  return (
    <div className="diagram-area" ref={areaRef}>
      {image ? (
        <div className="diagram-stage">
          <img
            className="diagram-picture"
            src={image.url}
            alt=""
            draggable={false}
            width={image.width * scale}
            height={image.height * scale}
          />
        </div>
      ) : (
        <LoadingView />
      )}
    </div>
  );
}
