// The main window and a pop-out window carry the program's icon, as the
// window system sees it (_NET_WM_ICON under Xvfb).
import assert from "node:assert/strict";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";

import { startApp } from "./lib/app.mjs";
import { assertProgramIcon, programWindows, readWindowIcon, saveIcon, screenshotDisplay } from "./lib/window_icon.mjs";

let app;
after(async () => {
  await app?.close();
});

test("every window of the program shows its icon", async () => {
  app = await startApp();
  await app.ready();
  const [main] = programWindows(app.display);
  assert.ok(main, "the main window is on the display");
  const icon = readWindowIcon(app.display, main);
  assertProgramIcon(icon);
  // The desktop entry's StartupWMClass names this class.
  assert.equal(icon.wmClass, '"quillfern", "Quillfern"');
  saveIcon(icon, join(tmpdir(), "quillfern-window-icon.png"));
  screenshotDisplay(app.display, join(tmpdir(), "quillfern-window.png"));

  const answer = await app.invoke("plugin:webview|create_webview_window", {
    options: { label: "pop-icon", title: "Pop", url: "index.html" },
  });
  assert.ok(answer.ok, answer.error);
  const both = await app.waitFor(`return true`, { ok: () => programWindows(app.display).length === 2, what: "the pop-out window" });
  assert.ok(both);
  for (const window of programWindows(app.display)) assertProgramIcon(readWindowIcon(app.display, window));
});
