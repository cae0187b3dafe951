// A plain HTTP + JSON WebDriver client for WebKitWebDriver.
import { spawn } from "node:child_process";
import { createServer } from "node:net";
import { setTimeout as sleep } from "node:timers/promises";

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

/** Starts WebKitWebDriver with `env`; resolves to the driver. */
export async function startDriver(env) {
  const port = await freePort();
  const proc = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env,
    stdio: ["ignore", "pipe", "pipe"],
  });
  const output = [];
  proc.stdout.on("data", (d) => output.push(d));
  proc.stderr.on("data", (d) => output.push(d));
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 200; i++) {
    if (proc.exitCode !== null) break;
    try {
      const res = await fetch(`${base}/status`);
      if (res.ok) break;
    } catch {
      await sleep(50);
    }
  }
  if (proc.exitCode !== null) {
    throw new Error(`WebKitWebDriver ended: ${Buffer.concat(output).toString()}`);
  }
  return {
    base,
    /** Everything the driver and the program it started wrote so far. */
    output: () => Buffer.concat(output).toString(),
    async stop() {
      if (proc.exitCode !== null) return;
      proc.kill("SIGTERM");
      await new Promise((resolve) => proc.once("exit", resolve));
    },
  };
}

export class WebDriverError extends Error {}

async function call(base, method, path, body) {
  const res = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  const data = text ? JSON.parse(text) : {};
  if (!res.ok) {
    const v = data.value || {};
    throw new WebDriverError(`${method} ${path}: ${v.error || res.status}: ${v.message || text}`);
  }
  return data.value;
}

/** One W3C session. */
export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  static async create(base, capabilities) {
    const value = await call(base, "POST", "/session", { capabilities });
    return new Session(base, value.sessionId);
  }

  cmd(method, path, body) {
    return call(this.base, method, `/session/${this.id}${path}`, body);
  }

  title() {
    return this.cmd("GET", "/title");
  }
  execute(script, args = []) {
    return this.cmd("POST", "/execute/sync", { script, args });
  }
  executeAsync(script, args = []) {
    return this.cmd("POST", "/execute/async", { script, args });
  }
  setTimeouts(timeouts) {
    return this.cmd("POST", "/timeouts", timeouts);
  }
  findElement(css) {
    return this.cmd("POST", "/element", { using: "css selector", value: css });
  }
  switchToFrame(id) {
    return this.cmd("POST", "/frame", { id });
  }
  switchToParent() {
    return this.cmd("POST", "/frame/parent", {});
  }
  async screenshotPng() {
    return Buffer.from(await this.cmd("GET", "/screenshot"), "base64");
  }
  delete() {
    return call(this.base, "DELETE", `/session/${this.id}`);
  }
}
