import { describe, expect, it } from "vitest";

import { openEach } from "./openPaths";

const rec = (path: string) => ({
  path,
  name: path,
  ext: "md",
  size: 1,
  modified: 1,
  isText: true,
});

describe("openEach", () => {
  function run(paths: string[], open: string[], fail: string[]) {
    const events: string[] = [];
    const done = openEach(paths, {
      isOpen: (p) => open.includes(p),
      stat: async (p) => {
        events.push(`stat ${p}`);
        if (fail.includes(p)) throw "Could not open the file. gone (os error 2)";
        return rec(p);
      },
      added: (r) => events.push(`added ${r.path}`),
      banner: (t) => events.push(`banner ${t}`),
    });
    return done.then((opened) => ({ opened, events }));
  }

  it("goes on after a failure and lets a later success clear the banner", async () => {
    const { opened, events } = await run(["/d/x.md", "/d/y.md", "/d/z.md"], [], ["/d/x.md"]);
    expect(opened).toEqual(["/d/y.md", "/d/z.md"]);
    expect(events).toEqual([
      "stat /d/x.md",
      "banner x.md: Could not open the file. gone (os error 2)",
      "stat /d/y.md",
      "added /d/y.md",
      "banner null",
      "stat /d/z.md",
      "added /d/z.md",
      "banner null",
    ]);
  });

  it("asks nothing for a path that is already open", async () => {
    const { opened, events } = await run(["/a", "/b"], ["/a"], ["/b"]);
    expect(opened).toEqual(["/a"]);
    expect(events).toEqual(["stat /b", "banner b: Could not open the file. gone (os error 2)"]);
  });
});

describe("openEach with several names of one file", () => {
  it("opens each file once, under its normal name", async () => {
    const asked: string[] = [];
    const opened = await openEach(
      ["/m/features.md", "/m/./features.md", "/m/../m/features.md", "/m//README.md", "/m/README.md"],
      {
        isOpen: () => false,
        stat: async (p) => (asked.push(p), rec(p)),
        added: () => {},
        banner: () => {},
      },
    );
    expect(asked).toEqual(["/m/features.md", "/m/README.md"]);
    expect(opened).toEqual(["/m/features.md", "/m/README.md"]);
  });
});
