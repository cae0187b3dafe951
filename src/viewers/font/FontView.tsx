import { useEffect, useId, useMemo, useState } from "react";

import { unzlibAtMost } from "../../formats/zlib";
import { countLabel } from "../services/countLabel";
import { useStatistics } from "../services/contexts";
import { useByteLoader } from "../services/loaders";
import { FailureView, LoadingView } from "../services/ViewerMessages";
import { useViewState } from "../services/viewState";
import type { DocumentRecord, ViewerProps } from "../types";
import { readFontInfo } from "./parse/fontInfo";
import type { FontInfo } from "./parse/fontInfo";
import "./FontView.css";

export const SIZES = [12, 18, 24, 36, 48, 72];
const GLYPH_LINES = ["ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", "0123456789 .,:;!?&@#%()[]{}"];
export const SENTENCE = "The quick brown fox jumps over the lazy dog.";
export const LOAD_FAILED = "This font could not be loaded. The file may be damaged or in a format this system can't use.";

let faces = 0;

/** The specimen's title: family and a style other than Regular, else the file's name. */
export function fontTitle(info: FontInfo, doc: Pick<DocumentRecord, "name">): string {
  if (!info.family) {
    const dot = doc.name.lastIndexOf(".");
    return dot > 0 ? doc.name.slice(0, dot) : doc.name;
  }
  return info.style && info.style !== "Regular" ? `${info.family} ${info.style}` : info.family;
}

export function fontDetail(info: FontInfo, ext: string): string {
  return [info.style, ext.toUpperCase(), info.version].filter(Boolean).join(" · ");
}

type FaceState = "loading" | "ready" | "failed";

/** Registers the bytes as a page font under `name` while the view lives. */
function useFontFace(name: string, bytes: ArrayBuffer | null): FaceState {
  const [state, setState] = useState<FaceState>("loading");
  useEffect(() => {
    if (!bytes) return;
    let live = true;
    let face: FontFace | null = null;
    try {
      face = new FontFace(name, bytes.slice(0));
    } catch {
      setState("failed");
      return;
    }
    const made = face;
    made.load().then(
      () => {
        if (!live) return;
        document.fonts.add(made);
        setState("ready");
      },
      () => live && setState("failed"),
    );
    return () => {
      live = false;
      document.fonts.delete(made);
    };
  }, [name, bytes]);
  return state;
}

export function FontView({ doc }: ViewerProps) {
  const [faceName] = useState(() => `quillfern-font-${faces++}`);
  const loaded = useByteLoader(doc);
  const bytes = loaded.state === "ready" ? loaded.value : null;
  const info = useMemo<FontInfo>(() => (bytes ? readFontInfo(new Uint8Array(bytes), unzlibAtMost) : {}), [bytes]);
  const face = useFontFace(faceName, bytes);

  useStatistics(doc, [info.glyphs !== undefined ? countLabel(info.glyphs, "glyph") : null, info.version]);

  if (loaded.state === "error") return <FailureView message={loaded.message} />;
  if (face === "failed") return <FailureView message={LOAD_FAILED} />;
  if (face === "loading") return <LoadingView />;
  return <Specimen doc={doc} info={info} family={faceName} />;
}

function Specimen({ doc, info, family }: { doc: DocumentRecord; info: FontInfo; family: string }) {
  const [sample, setSample] = useViewState(doc, "sample", SENTENCE);
  const fieldId = useId();
  const shown = sample === "" ? SENTENCE : sample;
  const fontFamily = `"${family}", var(--pico-font-family-sans-serif)`;

  return (
    <article className="font-specimen" style={{ fontFamily }}>
      <h1 className="font-title">{fontTitle(info, doc)}</h1>
      <p className="font-detail">{fontDetail(info, doc.ext)}</p>
      <div className="font-glyphs">
        {GLYPH_LINES.map((line) => (
          <p key={line}>{line}</p>
        ))}
      </div>
      <div className="font-sample-field">
        <label htmlFor={fieldId}>Sample text</label>
        <input
          id={fieldId}
          type="text"
          spellCheck={false}
          value={sample}
          style={{ fontFamily }}
          onChange={(event) => setSample(event.target.value)}
        />
      </div>
      <ol className="font-sizes">
        {SIZES.map((size) => (
          <li key={size}>
            <span className="font-size-label">{size}px</span>
            <span className="font-size-text" style={{ fontSize: `${size}px` }}>
              {shown}
            </span>
          </li>
        ))}
      </ol>
      {info.copyright && <p className="font-copyright">{info.copyright}</p>}
    </article>
  );
}
