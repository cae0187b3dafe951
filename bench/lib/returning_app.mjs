// The program as a returning user has it: a new installation offers the
// default-apps sheet once, 1.5 s after an empty start; a benchmark that
// opened documents under it would measure that first run, not the viewer.
import { setTimeout as sleep } from "node:timers/promises";

import { startApp } from "../../e2e/lib/app.mjs";

const SHEET = `return !!document.querySelector(".side-sheet.defaults")`;

export async function startReturningApp(options) {
  const app = await startApp(options);
  const end = Date.now() + 4000;
  while (Date.now() < end && !(await app.execute(SHEET))) await sleep(100);
  await app.execute(`document.querySelector('.side-sheet.defaults button[aria-label="Close"]')?.click()`);
  while (await app.execute(SHEET)) await sleep(100);
  await sleep(300);
  return app;
}
