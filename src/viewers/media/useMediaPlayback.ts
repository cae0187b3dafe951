import type { SyntheticEvent } from "react";
import { useCallback, useRef, useState } from "react";

import { playbackUrl } from "../services/loaders";
import { useViewState } from "../services/viewState";
import type { DocumentRecord } from "../types";
import { driftedEnough, resumeAt } from "./mediaTime";

export interface MediaFacts {
  duration: number;
  width: number;
  height: number;
}

type MediaEvent = SyntheticEvent<HTMLMediaElement>;

/**
 * Source, metadata and failure of a document's media element, and the
 * handlers that remember its position per document while it stays open.
 */
export function useMediaPlayback(doc: DocumentRecord) {
  const src = playbackUrl(doc);
  const [time, setTime] = useViewState(doc, "time", 0);
  const remembered = useRef(time);
  remembered.current = time;
  const [facts, setFacts] = useState<{ src: string; facts: MediaFacts } | null>(null);
  const [failed, setFailed] = useState<string | null>(null);

  // The element's callbacks read the current source through this, so that
  // `attach` can stay the same function for the life of the view.
  const current = useRef({ src, setTime });
  current.current = { src, setTime };

  const remember = useCallback((el: HTMLMediaElement) => {
    remembered.current = el.currentTime;
    current.current.setTime(el.currentTime);
  }, []);

  const metadata = useCallback((el: HTMLMediaElement) => {
    const at = resumeAt(remembered.current, el.duration);
    if (at !== null) el.currentTime = at;
    const video = el instanceof HTMLVideoElement ? el : null;
    setFacts({
      src: current.current.src,
      facts: {
        duration: el.duration,
        width: video?.videoWidth ?? 0,
        height: video?.videoHeight ?? 0,
      },
    });
  }, []);

  // The web view may learn the length later (or better) than the metadata.
  const durationChanged = useCallback((el: HTMLMediaElement) => {
    setFacts((old) =>
      old && old.src === current.current.src && old.facts.duration !== el.duration
        ? { src: old.src, facts: { ...old.facts, duration: el.duration } }
        : old,
    );
  }, []);

  const failure = useCallback(() => setFailed(current.current.src), []);

  // The element starts loading while React is still rendering; what it
  // reports before it is mounted never reaches the handlers below.
  const attach = useCallback(
    (el: HTMLMediaElement | null) => {
      if (!el) return;
      if (el.error) failure();
      else if (el.readyState >= HTMLMediaElement.HAVE_METADATA) metadata(el);
    },
    [failure, metadata],
  );

  const handlers = {
    onLoadedMetadata: (e: MediaEvent) => metadata(e.currentTarget),
    onDurationChange: (e: MediaEvent) => durationChanged(e.currentTarget),
    onPause: (e: MediaEvent) => remember(e.currentTarget),
    onSeeked: (e: MediaEvent) => remember(e.currentTarget),
    onTimeUpdate(e: MediaEvent) {
      const el = e.currentTarget;
      if (driftedEnough(el.currentTime, remembered.current)) remember(el);
    },
    onError: () => failure(),
  };

  return {
    src,
    /** Metadata of the current source, once loaded. */
    facts: facts?.src === src ? facts.facts : null,
    failed: failed === src,
    handlers,
    ref: attach,
  };
}
