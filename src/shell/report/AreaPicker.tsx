import { useEffect, useRef, useState } from "react";
import type { PointerEvent } from "react";
import { createPortal } from "react-dom";

import { type Box, boxBetween, cropOf } from "./crop";

export interface AreaPickerProps {
  image: string;
  scale: number;
  onPick: (png: string) => void;
  onCancel: () => void;
}

async function cutOut(image: string, crop: Box): Promise<string> {
  const img = new Image();
  img.src = image;
  await img.decode();
  const canvas = document.createElement("canvas");
  canvas.width = crop.w;
  canvas.height = crop.h;
  canvas.getContext("2d")!.drawImage(img, crop.x, crop.y, crop.w, crop.h, 0, 0, crop.w, crop.h);
  return canvas.toDataURL("image/png");
}

/** A still picture of the window over which the user drags a rectangle. */
export function AreaPicker({ image, scale, onPick, onCancel }: AreaPickerProps) {
  const [start, setStart] = useState<{ x: number; y: number } | null>(null);
  const [box, setBox] = useState<Box | null>(null);
  const cancel = useRef(onCancel);
  cancel.current = onCancel;

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      e.stopImmediatePropagation();
      e.preventDefault();
      cancel.current();
    };
    document.addEventListener("keydown", onKey, true);
    return () => document.removeEventListener("keydown", onKey, true);
  }, []);

  const point = (e: PointerEvent) => ({ x: e.clientX, y: e.clientY });
  const down = (e: PointerEvent<HTMLDivElement>) => {
    e.currentTarget.setPointerCapture?.(e.pointerId);
    const p = point(e);
    setStart(p);
    setBox({ ...p, w: 0, h: 0 });
  };
  const move = (e: PointerEvent) => {
    if (start) setBox(boxBetween(start, point(e)));
  };
  const up = (e: PointerEvent) => {
    if (!start) return;
    const rect = boxBetween(start, point(e));
    setStart(null);
    const crop = cropOf(rect, scale);
    if (!crop) {
      setBox(null);
      return;
    }
    cutOut(image, crop).then(onPick, (err: unknown) => {
      console.warn("screenshot area:", err);
      setBox(null);
    });
  };

  return createPortal(
    <div
      className="area-picker"
      role="dialog"
      aria-label="Pick an area for the screenshot"
      onPointerDown={down}
      onPointerMove={move}
      onPointerUp={up}
    >
      <img src={image} alt="" draggable={false} />
      <div className="area-picker-veil" />
      {box && box.w > 0 && (
        <div
          className="area-picker-box"
          style={{ left: box.x, top: box.y, width: box.w, height: box.h }}
        />
      )}
      {!start && (
        <p className="area-picker-hint">
          Drag over the part of the window to send. Press Escape to cancel.
        </p>
      )}
    </div>,
    document.body,
  );
}
