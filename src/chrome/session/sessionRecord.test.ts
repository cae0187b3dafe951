import { describe, expect, it } from "vitest";
import { isSessionRecord } from "./sessionRecord";

const group = { id: "g1-0", name: "Work", color: "teal", paths: ["/a"] };

describe("isSessionRecord", () => {
  // [what, stored value, accepted]
  const cases: [string, unknown, boolean][] = [
    ["empty record", { paths: [], pins: [], groups: [] }, true],
    ["full record", { paths: ["/a", "/b"], pins: ["/b"], groups: [group] }, true],
    ["group without folded", { paths: [], pins: [], groups: [group] }, true],
    ["group with odd folded", { paths: [], pins: [], groups: [{ ...group, folded: "yes" }] }, true],
    ["extra keys", { paths: [], pins: [], groups: [], zoom: 2 }, true],
    // malformed: must fall back
    ["null", null, false],
    ["array", [], false],
    ["string", "{}", false],
    ["missing pins", { paths: [], groups: [] }, false],
    ["missing groups", { paths: [], pins: [] }, false],
    ["number in paths", { paths: ["/a", 3], pins: [], groups: [] }, false],
    ["pins not array", { paths: [], pins: "/a", groups: [] }, false],
    ["groups not array", { paths: [], pins: [], groups: {} }, false],
    ["group null", { paths: [], pins: [], groups: [null] }, false],
    ["group id number", { paths: [], pins: [], groups: [{ ...group, id: 1 }] }, false],
    ["group without name", { paths: [], pins: [], groups: [{ id: "g", color: "teal", paths: [] }] }, false],
    ["group color missing", { paths: [], pins: [], groups: [{ id: "g", name: "n", paths: [] }] }, false],
    ["group paths hold null", { paths: [], pins: [], groups: [{ ...group, paths: [null] }] }, false],
  ];
  it.each(cases)("%s", (_what, value, accepted) => {
    expect(isSessionRecord(value)).toBe(accepted);
  });
});
