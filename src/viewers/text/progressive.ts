// Giving the window a turn between pieces of long work.

import { useEffect, useState } from "react";

import { nextFrame, nextTask } from "../services/nextTask";

/**
 * How many of `total` items to show: `first` at once, then `step` more in
 * each following task until all show. Starts again when `key` changes.
 */
export function useProgressive(key: unknown, total: number, first: number, step: number): number {
  return useStepped(key, total, first, step, nextTask);
}

/**
 * As useProgressive, but more in each animation frame, for items whose cost
 * falls in the frame that draws them: each frame at most doubles what shows,
 * up to `step` more, so the frames just after the first, when the window
 * still settles the newly opened document, stay light.
 */
export function useProgressiveFrames(key: unknown, total: number, first: number, step: number): number {
  return useStepped(key, total, first, step, nextFrame, true);
}

/** The count after `shown`: `step` more, or at most twice as many when ramping. */
export function nextCount(shown: number, total: number, step: number, ramp = false): number {
  return Math.min(total, shown + (ramp ? Math.max(1, Math.min(step, shown)) : step));
}

function useStepped(
  key: unknown,
  total: number,
  first: number,
  step: number,
  wait: () => Promise<void>,
  ramp = false,
): number {
  const [shown, setShown] = useState({ key, n: Math.min(total, first) });
  const current = shown.key === key ? shown.n : Math.min(total, first);
  if (shown.key !== key) setShown({ key, n: current });

  useEffect(() => {
    if (current >= total) return;
    let live = true;
    void wait().then(() => {
      if (live) setShown({ key, n: nextCount(current, total, step, ramp) });
    });
    return () => {
      live = false;
    };
  }, [key, current, total, step, wait, ramp]);

  return current;
}
