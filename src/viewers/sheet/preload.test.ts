import { describe, expect, it, vi } from "vitest";

import { warmUp } from "./preload";

describe("sheet warm-up", () => {
  it("resolves quietly where no worker can start", async () => {
    vi.stubGlobal("Worker", class {
      constructor() {
        throw new Error("no workers here");
      }
    });
    await expect(warmUp()).resolves.toBeUndefined();
    vi.unstubAllGlobals();
  });
});
