import { useEffect, useId, useLayoutEffect, useRef, useState } from "react";
import type { PointerEvent } from "react";

import { useStatistics } from "../services/contexts";
import { mediaUrl, useByteLoader } from "../services/loaders";
import { FailureView, LoadingView } from "../services/ViewerMessages";
import { ViewerToolbar } from "../services/ViewerToolbar";
import { useViewState } from "../services/viewState";
import type { DocumentRecord, ViewerProps } from "../types";
import {
  type Area,
  type Focus,
  type PictureSize,
  type SizeMode,
  centreOf,
  decodeFailure,
  isPixelated,
  pictureScale,
  pictureSize,
  scrollFor,
  shownPicture,
  sizeEntries,
  svgHasOwnSize,
} from "./parse/pictureScale";
import "./ImageView.css";

const CAMERA_RAW = new Set(
  "dng cr2 cr3 nef nrw arw srf sr2 orf raf rw2 pef srw x3f 3fr iiq erf mos kdc".split(" "),
);
const PHOTOSHOP = new Set(["psd", "psb"]);

export function ImageView({ doc, zoom }: ViewerProps) {
  if (CAMERA_RAW.has(doc.ext) || PHOTOSHOP.has(doc.ext)) return <DecodedPicture doc={doc} zoom={zoom} />;
  return <Picture doc={doc} zoom={zoom} src={mediaUrl(doc)} />;
}

type Decoded = { src: string } | { message: string } | null;

/** Photoshop and raw files: decode the bytes into a picture first. */
function DecodedPicture({ doc, zoom }: Pick<ViewerProps, "doc" | "zoom">) {
  const bytes = useByteLoader(doc);
  const [decoded, setDecoded] = useState<Decoded>(null);
  const raw = CAMERA_RAW.has(doc.ext);

  useEffect(() => {
    if (bytes.state !== "ready") return;
    let live = true;
    let url: string | null = null;
    setDecoded(null);
    import("./decode")
      .then((m) => (raw ? m.largestRawJpeg(bytes.value) : m.decodePsd(bytes.value)))
      .then(
        (blob) => {
          const made = URL.createObjectURL(blob);
          if (!live) {
            URL.revokeObjectURL(made);
            return;
          }
          url = made;
          setDecoded({ src: made });
        },
        (error: unknown) => {
          if (live) setDecoded({ message: error instanceof Error ? error.message : String(error) });
        },
      );
    return () => {
      live = false;
      if (url) URL.revokeObjectURL(url);
    };
  }, [bytes, raw]);

  if (bytes.state === "error") return <FailureView message={bytes.message} />;
  if (decoded && "message" in decoded) return <FailureView message={decoded.message} />;
  if (!decoded) return <LoadingView />;
  return <Picture doc={doc} zoom={zoom} src={decoded.src} />;
}

function SizeChoice({ value, onChange }: { value: SizeMode; onChange: (mode: SizeMode) => void }) {
  const name = useId();
  const choices: [SizeMode, string, string][] = [
    ["fit", "Fit", "Fit the whole picture in the window"],
    ["actual", "Actual size", "One pixel of the picture to one point on screen"],
  ];
  return (
    <div className="segmented view-choice" role="radiogroup" aria-label="Picture size">
      {choices.map(([mode, label, tip]) => (
        <label key={mode} data-tooltip={tip} data-placement="bottom">
          <input type="radio" name={name} value={mode} checked={value === mode} onChange={() => onChange(mode)} />
          {label}
        </label>
      ))}
    </div>
  );
}

const UNKNOWN: PictureSize = pictureSize(0, 0);

interface Drag {
  pointer: number;
  x: number;
  y: number;
  left: number;
  top: number;
}

interface PictureProps {
  doc: DocumentRecord;
  zoom: number;
  src: string;
}

function Picture({ doc, zoom, src }: PictureProps) {
  const [mode, setMode] = useViewState<SizeMode>(doc, "size", "fit");
  const areaRef = useRef<HTMLDivElement>(null);
  const [area, setArea] = useState<Area>({ width: 0, height: 0 });
  const [loaded, setLoaded] = useState<{ src: string; size: PictureSize } | null>(null);
  const [failedSrc, setFailedSrc] = useState<string | null>(null);
  const [dragging, setDragging] = useState(false);
  const focus = useRef<Focus>({ x: 0.5, y: 0.5 });
  const drag = useRef<Drag | null>(null);
  const imgRef = useRef<HTMLImageElement>(null);
  const sizedFor = useRef<string | null>(null);

  const size = loaded?.size ?? null;
  const ready = loaded?.src === src;
  const scale = pictureScale(mode, zoom, size ?? UNKNOWN, area);
  const shown = shownPicture(size ?? UNKNOWN, scale, area);

  useStatistics(doc, sizeEntries(size));

  // Measured again when the area comes back after a failure.
  const failed = failedSrc === src;
  useLayoutEffect(() => {
    const element = areaRef.current;
    if (!element) return;
    const measure = () => setArea({ width: element.clientWidth, height: element.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [failed]);

  // A new shown size scrolls the same relative point back to the centre.
  useLayoutEffect(() => {
    const element = areaRef.current;
    if (!element) return;
    const { left, top } = scrollFor(focus.current, element);
    element.scrollLeft = left;
    element.scrollTop = top;
  }, [shown.width, shown.height, area.width, area.height]);

  /** Records the picture's size once it has loaded. */
  function takeSize(img: HTMLImageElement) {
    if (sizedFor.current === src) return;
    sizedFor.current = src;
    const natural = pictureSize(img.naturalWidth, img.naturalHeight);
    if (doc.ext !== "svg") {
      setLoaded({ src, size: natural });
      return;
    }
    // For a vector picture without a size of its own the web view reports
    // one made up from the space around it.
    fetch(src)
      .then((answer) => answer.text())
      .then(
        (text) => setLoaded({ src, size: svgHasOwnSize(text) ? natural : UNKNOWN }),
        () => setLoaded({ src, size: natural }),
      );
  }

  // A picture that is still hidden may not be decoded, and a damaged one
  // then never reports its error: decoding it now finds out.
  useEffect(() => {
    const img = imgRef.current;
    if (!img || typeof img.decode !== "function") return;
    let live = true;
    img.decode().then(
      () => live && takeSize(img),
      () => live && img.naturalWidth === 0 && setFailedSrc(src),
    );
    return () => {
      live = false;
    };
  }, [src]);

  if (failed) return <FailureView message={decodeFailure(doc.ext)} />;

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    const element = areaRef.current;
    if (!element || !shown.draggable || event.button !== 0 || event.pointerType === "touch") return;
    const box = element.getBoundingClientRect();
    // Presses on the scroll bars scroll as usual.
    if (event.clientX - box.left >= element.clientWidth || event.clientY - box.top >= element.clientHeight) return;
    element.setPointerCapture(event.pointerId);
    drag.current = {
      pointer: event.pointerId,
      x: event.clientX,
      y: event.clientY,
      left: element.scrollLeft,
      top: element.scrollTop,
    };
    setDragging(true);
    event.preventDefault();
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const element = areaRef.current;
    const d = drag.current;
    if (!element || !d || d.pointer !== event.pointerId) return;
    element.scrollLeft = d.left - (event.clientX - d.x);
    element.scrollTop = d.top - (event.clientY - d.y);
  };
  const endDrag = () => {
    drag.current = null;
    setDragging(false);
  };

  const cursor = dragging ? "grabbing" : shown.draggable ? "grab" : undefined;

  return (
    <>
      <ViewerToolbar>
        <SizeChoice value={mode} onChange={setMode} />
      </ViewerToolbar>
      <div className="image-view">
        <div
          ref={areaRef}
          className="image-area"
          style={{ cursor }}
          onScroll={(event) => {
            focus.current = centreOf(event.currentTarget);
          }}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={endDrag}
          onPointerCancel={endDrag}
        >
          <div className="image-stage">
            <img
              ref={imgRef}
              className="image-picture"
              src={src}
              alt={doc.name}
              draggable={false}
              // Until it has loaded the picture keeps no size of ours, so
              // that the web view reports the picture's own.
              style={{
                width: ready ? shown.width : undefined,
                height: ready ? shown.height : undefined,
                visibility: ready ? undefined : "hidden",
                imageRendering: isPixelated(scale, doc.ext) ? "pixelated" : undefined,
              }}
              // Where the web view can decode ahead, the picture shows once
              // decoded, so no frame waits for its decoding.
              onLoad={(event) => typeof event.currentTarget.decode !== "function" && takeSize(event.currentTarget)}
              onError={() => setFailedSrc(src)}
            />
          </div>
        </div>
        {!ready && (
          <div className="image-loading">
            <LoadingView />
          </div>
        )}
      </div>
    </>
  );
}
