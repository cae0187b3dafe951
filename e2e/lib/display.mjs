// A private X display (Xvfb) for one test file.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { setTimeout as sleep } from "node:timers/promises";

function freeDisplayNumber() {
  for (let n = 90 + Math.floor(Math.random() * 200); n < 1000; n++) {
    if (!existsSync(`/tmp/.X11-unix/X${n}`) && !existsSync(`/tmp/.X${n}-lock`)) return n;
  }
  throw new Error("No free X display number");
}

/** Starts Xvfb; resolves to { display: ":N", stop() }. */
export async function startDisplay() {
  for (let attempt = 0; attempt < 5; attempt++) {
    const n = freeDisplayNumber();
    const proc = spawn("Xvfb", [`:${n}`, "-screen", "0", "1280x800x24", "-nolisten", "tcp"], {
      stdio: ["ignore", "ignore", "pipe"],
    });
    let exited = false;
    proc.on("exit", () => (exited = true));
    proc.stderr.resume();
    for (let i = 0; i < 100 && !exited; i++) {
      if (existsSync(`/tmp/.X11-unix/X${n}`)) {
        return {
          display: `:${n}`,
          async stop() {
            if (proc.exitCode !== null) return;
            proc.kill("SIGTERM");
            await new Promise((resolve) => proc.once("exit", resolve));
          },
        };
      }
      await sleep(50);
    }
    if (!exited) proc.kill("SIGKILL");
  }
  throw new Error("Xvfb did not start");
}
