import { useEffect, useState } from "react";

import { errorText } from "../../platform";
import { useStatistics } from "../services/contexts";
import { useByteLoader, useTextLoader } from "../services/loaders";
import { FailureView, LoadStateView, LoadingView } from "../services/ViewerMessages";
import type { ViewerProps } from "../types";
import { applicationName, previewPicture } from "./parse/preview";
import "./iwork.css";

export function IworkView(props: ViewerProps) {
  return props.doc.isText ? <TextView {...props} /> : <PictureView {...props} />;
}

function TextView({ doc }: ViewerProps) {
  const load = useTextLoader(doc);
  return <LoadStateView state={load} render={(text) => <pre className="iwork-text">{text}</pre>} />;
}

type Picture = { url: string | null; failure: string | null };

function PictureView({ doc, zoom }: ViewerProps) {
  const app = applicationName(doc.ext);
  const load = useByteLoader(doc);
  const [picture, setPicture] = useState<Picture>({ url: null, failure: null });
  const [size, setSize] = useState<{ width: number; height: number } | null>(null);
  useStatistics(doc, size ? [`Preview ${size.width} × ${size.height} pixels`] : []);

  useEffect(() => {
    if (load.state !== "ready") return;
    let url: string | null = null;
    try {
      const bytes = previewPicture(new Uint8Array(load.value), app);
      url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: "image/jpeg" }));
      setPicture({ url, failure: null });
    } catch (e) {
      setPicture({ url: null, failure: errorText(e) });
    }
    setSize(null);
    return () => {
      if (url) URL.revokeObjectURL(url);
    };
  }, [load, app]);

  if (load.state === "loading") return <LoadingView />;
  if (load.state === "error") return <FailureView message={load.message} />;
  if (picture.failure) return <FailureView message={picture.failure} />;
  return (
    <div className="iwork-view">
      <p className="iwork-note">
        This is the preview picture {app} keeps inside the file. Open it in {app} to see all of it.
      </p>
      <div className="iwork-stage">
        {picture.url && (
          <img
            className="iwork-picture"
            src={picture.url}
            alt={`Preview of ${doc.name}`}
            style={{
              width: size ? size.width * zoom : "auto",
              maxWidth: zoom <= 1 ? "100%" : "none",
            }}
            onLoad={(e) => setSize({ width: e.currentTarget.naturalWidth, height: e.currentTarget.naturalHeight })}
          />
        )}
      </div>
    </div>
  );
}
