// The page side of the benchmarks: opens a document in the main window and
// measures, frame by frame, the time to its first content, the time until it
// is done and the longest gap between frames until one second after done,
// and lists every gap over 100 ms with what the page fetched and marked
// while it lasted.

import { setTimeout as sleep } from "node:timers/promises";

/** Page code: `during(from, to)` lists the scripts, style sheets and marks that ended within a gap (or just before it). */
export const DURING = `
const short = (name) => name.replace(/^.*\\//, "").replace(/\\?.*$/, "");
const during = (from, to) =>
  performance.getEntries()
    .filter((e) => e.entryType !== "paint" && e.entryType !== "navigation")
    .filter((e) => e.startTime + e.duration >= from - 20 && e.startTime <= to)
    .map((e) => short(e.name) + (e.duration >= 1 ? " " + Math.round(e.duration) + " ms" : ""));
`;

/**
 * A script for `app.execute(script, [path])`. `first` and `done` are function
 * bodies that answer whether the view got that far (`done` defaults to
 * `first`). The answer appears in window.__bench.
 */
export const openProbe = ({ first, done = first, limitMs }) => `
const [path] = arguments;
const isFirst = () => { ${first} };
const isDone = () => { ${done} };
const start = performance.now();
let last = start, gap = 0, firstAt = -1, doneAt = -1;
const gaps = [];
window.__bench = null;
${DURING}
const report = (extra) => ({
  firstAt, doneAt, gap, ...extra,
  gaps: gaps.map((g) => ({ ...g, during: during(g.from + start, g.from + start + g.ms) })),
});
window.__QUILLFERN__.invoke("plugin:event|emit_to", { target: "main", event: "open-paths", payload: [path] });
const frame = () => {
  const now = performance.now();
  gap = Math.max(gap, now - last);
  if (now - last > 100) {
    const phase = firstAt < 0 ? "before first" : doneAt < 0 ? "before done" : "after done";
    gaps.push({ from: Math.round(last - start), ms: Math.round(now - last), phase });
  }
  last = now;
  try {
    if (firstAt < 0 && isFirst()) firstAt = now - start;
    if (firstAt >= 0 && doneAt < 0 && isDone()) doneAt = now - start;
  } catch {}
  if (doneAt >= 0 && now - start > doneAt + 1000) { window.__bench = report({}); return; }
  if (now - start > ${limitMs}) { window.__bench = report({ timedOut: true }); return; }
  requestAnimationFrame(frame);
};
requestAnimationFrame(frame);
return true;
`;

/** Waits for the page's answer; a page frozen past the driver's patience is asked again. */
export async function probeResult(app, limitMs) {
  const end = Date.now() + limitMs + 600_000;
  while (Date.now() < end) {
    try {
      const answer = await app.execute("return window.__bench");
      if (answer) return answer;
    } catch {
      // the window did not answer in time
    }
    await sleep(500);
  }
  return { firstAt: -1, doneAt: -1, gap: -1, gaps: [], timedOut: true };
}

/** The gaps over 100 ms, one line each, for printing under a result. */
export const gapLines = (open) =>
  (open.gaps ?? []).map(
    (g) => `    gap ${g.ms} ms at ${g.from} ms (${g.phase})` + (g.during.length ? `: ${g.during.join(", ")}` : ""),
  );
