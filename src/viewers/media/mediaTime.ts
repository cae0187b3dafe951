const two = (n: number) => String(n).padStart(2, "0");

/** "1:02:03" with hours, else "3:05". */
export function durationText(seconds: number): string {
  const s = Math.floor(seconds % 60);
  const m = Math.floor(seconds / 60) % 60;
  const h = Math.floor(seconds / 3600);
  return h > 0 ? `${h}:${two(m)}:${two(s)}` : `${m}:${two(s)}`;
}

/** Where to seek once metadata is in; null leaves the element at 0. */
export function resumeAt(remembered: number, duration: number): number | null {
  return remembered > 0 && remembered < duration ? remembered : null;
}

/** Time updates are remembered only once they drift more than 2 s. */
export function driftedEnough(current: number, remembered: number): boolean {
  return Math.abs(current - remembered) > 2;
}

/** Size of a video in its area; null keeps its natural size. */
export function fitVideo(
  video: { width: number; height: number },
  area: { width: number; height: number },
  zoom: number,
): { width: number; height: number } | null {
  if (video.width <= 0 || video.height <= 0 || area.width <= 0) return null;
  const fit = Math.min(
    1,
    (area.width - 32) / video.width,
    (area.height - 32) / video.height,
  );
  const scale = Math.max(0.05, fit) * zoom;
  return {
    width: Math.round(video.width * scale),
    height: Math.round(video.height * scale),
  };
}
