import { IconButton } from "../components";
import { modLabel } from "../settings/flags";
import { MAX_ZOOM, MIN_ZOOM, zoomStep } from "./zoom";

export interface ZoomButtonsProps {
  zoom: number;
  setZoom: (zoom: number) => void;
}

/** One zoom step smaller or bigger; each end disables its button. */
export function ZoomButtons({ zoom, setZoom }: ZoomButtonsProps) {
  return (
    <>
      <IconButton
        label={`Smaller (${modLabel}-)`}
        icon="zoom-out"
        disabled={zoom <= MIN_ZOOM}
        onClick={() => setZoom(zoomStep(zoom, -1))}
      />
      <IconButton
        label={`Bigger (${modLabel}+)`}
        icon="zoom-in"
        disabled={zoom >= MAX_ZOOM}
        onClick={() => setZoom(zoomStep(zoom, 1))}
      />
    </>
  );
}
