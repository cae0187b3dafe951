// Reads the icon and class of the program's window from the X server (what a
// task bar or window switcher shows), and checks the picture is ours.
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import assert from "node:assert/strict";

function x(display, program, args) {
  return execFileSync(program, args, { env: { ...process.env, DISPLAY: display }, encoding: "utf8" });
}

/** The program's visible top-level windows (class "quillfern"). */
export function programWindows(display) {
  let ids = "";
  try {
    ids = x(display, "xdotool", ["search", "--onlyvisible", "--classname", "^quillfern$"]);
  } catch {
    return []; // xdotool answers 1 when nothing matches
  }
  return ids.split("\n").filter(Boolean);
}

/**
 * The first icon of _NET_WM_ICON on `window` as {width, height, rgba}, and
 * its WM_CLASS, or null when the window has no icon.
 */
export function readWindowIcon(display, window) {
  const cls = x(display, "xprop", ["-id", window, "-notype", "WM_CLASS"]);
  const raw = x(display, "xprop", ["-id", window, "-notype", "-f", "_NET_WM_ICON", "32c", "=$0+", "_NET_WM_ICON"]);
  const values = raw.slice(raw.indexOf("=") + 1).split(",").map((v) => Number(v.trim()));
  if (values.length < 3 || values.some(Number.isNaN)) return null;
  const [width, height] = values;
  // Each pixel is one ARGB cardinal.
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    const argb = values[2 + i] >>> 0;
    rgba.writeUInt32BE(((argb << 8) | (argb >>> 24)) >>> 0, i * 4);
  }
  return { width, height, rgba, wmClass: cls.slice(cls.indexOf("=") + 1).trim() };
}

/** Fails unless `icon` is the program's drawing: a coral tile with a white page. */
export function assertProgramIcon(icon) {
  assert.ok(icon, "the window has an icon");
  assert.equal(icon.width, 32);
  assert.equal(icon.height, 32);
  const at = (fx, fy) => {
    const i = (Math.floor(fy * icon.height) * icon.width + Math.floor(fx * icon.width)) * 4;
    return [...icon.rgba.subarray(i, i + 4)];
  };
  const [, , , cornerAlpha] = at(0, 0);
  assert.ok(cornerAlpha < 16, "transparent outside the tile");
  const [r, , b, a] = at(0.09, 0.5);
  assert.ok(a > 240 && r > b + 80, `the coral accent on the tile, got ${at(0.09, 0.5)}`);
  const page = at(0.4, 0.22);
  assert.ok(page.every((v) => v > 230), `a white page, got ${page}`);
}

/** Writes the icon as a PNG (ImageMagick) for a person to look at. */
export function saveIcon(icon, file) {
  execFileSync("convert", ["-size", `${icon.width}x${icon.height}`, "-depth", "8", "rgba:-", "-scale", "800%", file], {
    input: icon.rgba,
  });
}

/** A picture of the whole display, window included (ImageMagick). */
export function screenshotDisplay(display, file) {
  x(display, "import", ["-window", "root", file]);
}
