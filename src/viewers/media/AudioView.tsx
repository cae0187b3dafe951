import { Music } from "lucide-react";
import type { CSSProperties } from "react";

import { useStatistics } from "../services/contexts";
import { FailureView } from "../services/ViewerMessages";
import type { ViewerProps } from "../types";
import { durationText } from "./mediaTime";
import { useMediaPlayback } from "./useMediaPlayback";
import "./media.css";

/** The name without its last extension. */
function titleOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(0, dot) : name;
}

export function AudioView({ doc, zoom }: ViewerProps) {
  const { src, facts, failed, handlers, ref } = useMediaPlayback(doc);
  const duration =
    facts && Number.isFinite(facts.duration) ? durationText(facts.duration) : null;
  useStatistics(doc, [duration]);

  const ext = doc.ext.toUpperCase();
  if (failed) {
    return (
      <FailureView
        message={`This sound could not be played. ${ext} files may use a format this system can't play.`}
      />
    );
  }
  return (
    <div className="audio-view">
      <div className="audio-card" style={{ zoom } as CSSProperties}>
        <div className="audio-art">
          <Music size={56} strokeWidth={1.5} aria-hidden="true" />
        </div>
        <h2 className="audio-title">{titleOf(doc.name)}</h2>
        <p className="audio-meta">
          {ext}
          {duration && ` · ${duration}`}
        </p>
        <audio key={src} ref={ref} src={src} controls preload="metadata" {...handlers} />
      </div>
    </div>
  );
}
