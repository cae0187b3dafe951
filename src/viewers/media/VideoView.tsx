import { useLayoutEffect, useRef, useState } from "react";

import { useStatistics } from "../services/contexts";
import { FailureView, LoadingView } from "../services/ViewerMessages";
import type { ViewerProps } from "../types";
import { durationText, fitVideo } from "./mediaTime";
import { useMediaPlayback } from "./useMediaPlayback";
import "./media.css";

/**
 * The observed size of an element; null until first measured. Measured again
 * whenever `shown` changes, as the element is then a new one.
 */
function useAreaSize(shown: boolean) {
  const ref = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState<{ width: number; height: number } | null>(null);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const measure = () => setSize({ width: el.clientWidth, height: el.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, [shown]);
  return [ref, size] as const;
}

export function VideoView({ doc, zoom }: ViewerProps) {
  const { src, facts, failed, handlers, ref } = useMediaPlayback(doc);
  const [areaRef, area] = useAreaSize(!failed);

  useStatistics(
    doc,
    facts
      ? [
          Number.isFinite(facts.duration) ? durationText(facts.duration) : null,
          facts.width > 0 ? `${facts.width} × ${facts.height}` : null,
        ]
      : [],
  );

  if (failed) {
    return (
      <FailureView
        message={`This video could not be played. ${doc.ext.toUpperCase()} files may use a format this system can't play.`}
      />
    );
  }
  const drawn = facts && area ? fitVideo(facts, area, zoom) : null;
  return (
    <div className="video-view" ref={areaRef}>
      {!facts && (
        <div className="video-loading">
          <LoadingView />
        </div>
      )}
      <div className="video-stage">
        <video
          key={src}
          ref={ref}
          src={src}
          controls
          preload="metadata"
          hidden={!facts}
          style={drawn ? { width: drawn.width, height: drawn.height } : undefined}
          {...handlers}
        />
      </div>
    </div>
  );
}
