// Window error reports: uncaught errors, unhandled rejections and drawing
// errors go to the host, which drops repeats, scrubs and sends them while
// usage statistics are on.
import { inApp, invoke } from "../platform";

export type WindowErrorSource = "error" | "unhandledrejection" | "render";

/** One stack frame as the host reads it. */
export interface WindowFrame {
  platform: string;
  filename: string;
  function: string;
  lineno?: number;
  colno?: number;
  in_app: boolean;
  chunk_id?: string;
}

export interface WindowError {
  source: WindowErrorSource;
  name: string;
  message: string;
  frames: WindowFrame[];
  component_stack: string | null;
}

interface ParsedFrame {
  platform?: string;
  filename?: string;
  function?: string;
  lineno?: number;
  colno?: number;
}
export type StackParser = (stack: string) => ParsedFrame[];

// The interface's own origins: the custom scheme, its http(s) form as a
// sub-domain of localhost, and a development server.
const OWN_ORIGIN = /^(?:app:\/\/localhost|https?:\/\/app\.localhost|http:\/\/localhost:\d+)\//;

/** True for a script of the interface itself, not of a library it bundles. */
export function isInApp(filename: string): boolean {
  return OWN_ORIGIN.test(filename) && !filename.includes("node_modules");
}

declare global {
  // The build's table: a stack text taken inside each script -> its chunk id.
  var _posthogChunkIds: Record<string, string> | undefined;
}

/** File name -> chunk id, from the build's global table (empty without it). */
export function chunkIdMap(parse: StackParser): Map<string, string> {
  const map = new Map<string, string>();
  const table = globalThis._posthogChunkIds;
  if (!table) return map;
  for (const [stack, id] of Object.entries(table)) {
    const frames = parse(stack);
    for (let i = frames.length - 1; i >= 0; i--) {
      const name = frames[i]?.filename;
      if (name) {
        map.set(name, id);
        break;
      }
    }
  }
  return map;
}

/** The frames of a stack text, outermost call first, the thrower last. */
export function framesOf(stack: string | undefined, parse: StackParser): WindowFrame[] {
  if (!stack) return [];
  const chunks = chunkIdMap(parse);
  return parse(stack).map((f) => {
    const filename = f.filename ?? "";
    const frame: WindowFrame = {
      platform: f.platform ?? "web:javascript",
      filename,
      function: f.function || "?",
      in_app: isInApp(filename),
    };
    if (f.lineno !== undefined) frame.lineno = f.lineno;
    if (f.colno !== undefined) frame.colno = f.colno;
    const chunk = chunks.get(filename);
    if (chunk !== undefined) frame.chunk_id = chunk;
    return frame;
  });
}

/** The record for one thrown value. */
export function buildWindowError(
  source: WindowErrorSource,
  value: unknown,
  componentStack: string | null | undefined,
  parse: StackParser,
): WindowError {
  const stackOwner = value instanceof Error;
  return {
    source,
    name: stackOwner ? value.name || "Error" : "Error",
    message: stackOwner
      ? value.message
      : typeof value === "string"
        ? value
        : safeString(value),
    frames: stackOwner ? framesOf(value.stack, parse) : [],
    component_stack: componentStack ?? null,
  };
}

function safeString(value: unknown): string {
  try {
    return String(value);
  } catch {
    return "Error";
  }
}

// The analytics library's stack parser, loaded on the first report.
let parser: Promise<StackParser> | null = null;
function loadParser(): Promise<StackParser> {
  parser ??= import("@posthog/core/error-tracking").then(
    (m) => m.createDefaultStackParser() as unknown as StackParser,
  );
  return parser;
}

/** Reports an error of this window; never throws. */
export function reportWindowError(
  source: WindowErrorSource,
  value: unknown,
  componentStack?: string | null,
): void {
  if (!inApp) return;
  loadParser()
    .catch((): StackParser => () => [])
    .then((parse) => {
      const error = buildWindowError(source, value, componentStack, parse);
      return invoke("report_window_error", { error });
    })
    .catch((e: unknown) => console.warn("report_window_error:", e));
}

/** Installs the window's "error" and "unhandledrejection" listeners. */
export function installWindowErrorListeners(target: Window = window): void {
  target.addEventListener("error", (e: ErrorEvent) => {
    reportWindowError("error", e.error ?? e.message);
  });
  target.addEventListener("unhandledrejection", (e: PromiseRejectionEvent) => {
    reportWindowError("unhandledrejection", e.reason);
  });
}
