import { afterEach, describe, expect, it, vi } from "vitest";

import { sourceBytes, sourceTransfer } from "./byteSource";

afterEach(() => vi.unstubAllGlobals());

describe("byte sources", () => {
  it("hands bytes through and transfers them; an address is fetched and transfers nothing", async () => {
    const bytes = new Uint8Array([1, 2, 3]).buffer;
    expect(await sourceBytes(bytes)).toBe(bytes);
    expect(sourceTransfer(bytes)).toEqual([bytes]);

    const fetch = vi.fn(async () => new Response(new Uint8Array([7, 8])));
    vi.stubGlobal("fetch", fetch);
    expect([...new Uint8Array(await sourceBytes("http://127.0.0.1:1/f"))]).toEqual([7, 8]);
    expect(fetch).toHaveBeenCalledWith("http://127.0.0.1:1/f", { cache: "no-store" });
    expect(sourceTransfer("http://127.0.0.1:1/f")).toEqual([]);
  });

  it("names the status of a failed fetch", async () => {
    vi.stubGlobal("fetch", async () => new Response("gone", { status: 404 }));
    await expect(sourceBytes("http://127.0.0.1:1/f")).rejects.toThrow("Could not read the file (404).");
  });
});
