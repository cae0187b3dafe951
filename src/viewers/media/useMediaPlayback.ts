import type { SyntheticEvent } from "react";
import { useEffect, useRef, useState } from "react";

import { mediaUrl } from "../services/loaders";
import { useViewState } from "../services/viewState";
import type { DocumentRecord } from "../types";
import { blobFallbackApplies, loadBlobUrl } from "./blobFallback";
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
  const address = mediaUrl(doc);
  const [blob, setBlob] = useState<{ address: string; url: string } | null>(null);
  const src = blob?.address === address ? blob.url : address;
  useEffect(() => {
    if (blob) return () => URL.revokeObjectURL(blob.url);
  }, [blob]);
  const [time, setTime] = useViewState(doc, "time", 0);
  const remembered = useRef(time);
  remembered.current = time;
  const [facts, setFacts] = useState<{ src: string; facts: MediaFacts } | null>(null);
  const [failed, setFailed] = useState<string | null>(null);

  const remember = (e: MediaEvent) => {
    remembered.current = e.currentTarget.currentTime;
    setTime(e.currentTarget.currentTime);
  };

  const handlers = {
    onLoadedMetadata(e: MediaEvent) {
      const el = e.currentTarget;
      const at = resumeAt(remembered.current, el.duration);
      if (at !== null) el.currentTime = at;
      const video = el instanceof HTMLVideoElement ? el : null;
      setFacts({
        src,
        facts: {
          duration: el.duration,
          width: video?.videoWidth ?? 0,
          height: video?.videoHeight ?? 0,
        },
      });
    },
    onPause: remember,
    onSeeked: remember,
    onTimeUpdate(e: MediaEvent) {
      if (driftedEnough(e.currentTarget.currentTime, remembered.current)) remember(e);
    },
    onError(e: MediaEvent) {
      const code = e.currentTarget.error?.code;
      if (src === address && blobFallbackApplies(address, code, doc.size)) {
        loadBlobUrl(address).then(
          (url) => setBlob({ address, url }),
          () => setFailed(address),
        );
        return;
      }
      setFailed(address);
    },
  };

  return {
    src,
    /** Metadata of the current source, once loaded. */
    facts: facts?.src === src ? facts.facts : null,
    failed: failed === address,
    handlers,
  };
}
