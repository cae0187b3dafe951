export const ZOOM_STEPS = [
  0.5, 0.67, 0.75, 0.85, 1, 1.15, 1.3, 1.5, 1.75, 2, 2.5, 3,
] as const;

export const MIN_ZOOM = ZOOM_STEPS[0];
export const MAX_ZOOM = ZOOM_STEPS[ZOOM_STEPS.length - 1];

export function isZoomStep(value: unknown): value is number {
  return typeof value === "number" && (ZOOM_STEPS as readonly number[]).includes(value);
}

/** The step one place up (+1) or down (-1), clamped at both ends. */
export function zoomStep(zoom: number, direction: 1 | -1): number {
  const steps = ZOOM_STEPS as readonly number[];
  const at = steps.indexOf(zoom);
  const from = at === -1 ? steps.indexOf(1) : at;
  const to = Math.min(steps.length - 1, Math.max(0, from + direction));
  return steps[to];
}

/** A stored zoom that is not one of the steps counts as missing. */
export function zoomOrDefault(value: unknown): number {
  return isZoomStep(value) ? value : 1;
}
