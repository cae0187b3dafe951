// Drags files from a helper window onto the program's window with real
// pointer events (xdotool under the test's Xvfb display).
import { execFileSync, spawn } from "node:child_process";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { setTimeout as sleep } from "node:timers/promises";

const here = dirname(fileURLToPath(import.meta.url));

/** Shows a drag source offering `paths` at (x, y); resolves to { stop() }. */
export async function startDragSource(display, paths, x = 1120, y = 40) {
  const proc = spawn("/usr/bin/python3", [join(here, "drag_source.py"), String(x), String(y), ...paths], {
    env: { ...process.env, DISPLAY: display },
    stdio: ["ignore", "pipe", "inherit"],
  });
  await new Promise((resolve, reject) => {
    proc.stdout.on("data", (d) => String(d).includes("ready") && resolve());
    proc.once("exit", (code) => reject(new Error(`drag source ended (${code})`)));
  });
  return {
    x: x + 60,
    y: y + 60,
    async stop() {
      if (proc.exitCode !== null) return;
      proc.kill("SIGTERM");
      await new Promise((resolve) => proc.once("exit", resolve));
    },
  };
}

function xdotool(display, ...args) {
  execFileSync("xdotool", args.map(String), { env: { ...process.env, DISPLAY: display } });
}

/**
 * Presses at `from`, moves through `path` (points) in small steps and
 * releases at the last point.
 */
export async function dragAlong(display, from, path) {
  xdotool(display, "mousemove", from.x, from.y);
  await sleep(100);
  xdotool(display, "mousedown", 1);
  let at = from;
  for (const to of path) {
    for (let i = 1; i <= 8; i++) {
      const x = Math.round(at.x + ((to.x - at.x) * i) / 8);
      const y = Math.round(at.y + ((to.y - at.y) * i) / 8);
      xdotool(display, "mousemove", x, y);
      await sleep(40);
    }
    at = to;
  }
  await sleep(200);
  xdotool(display, "mouseup", 1);
  await sleep(500);
}
