import { describe, expect, it } from "vitest";

import { layoutGraph } from "./graphviz";

describe("layoutGraph", () => {
  it("draws a graph as SVG", async () => {
    const svg = await layoutGraph('digraph { a -> b; b [label="Second"]; }');
    expect(svg).toContain("<svg");
    expect(svg).toContain("Second");
  });

  it("fails with Graphviz's own messages joined", async () => {
    await expect(layoutGraph("digraph { a -> ; }")).rejects.toThrow(/syntax error in line 1/);
  });
});
