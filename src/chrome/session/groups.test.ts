import { describe, expect, it } from "vitest";
import type { Arrangement } from "./groups";
import {
  GROUP_COLORS,
  groupColorValue,
  moveToGroup,
  newGroupId,
  nextGroupColor,
  pin,
  prune,
  renamedTo,
} from "./groups";
import type { GroupRecord } from "./sessionRecord";

const g = (id: string, color: string, paths: string[]): GroupRecord => ({
  id,
  name: id,
  color,
  folded: false,
  paths,
});

describe("arrangement operations", () => {
  type Op = (a: Arrangement) => Arrangement;
  // [what, start, operation, pins after, groups after as "id:color:paths"]
  const cases: [string, Arrangement, Op, string[], string[]][] = [
    [
      "pin moves a path to the end of the pins",
      { pins: ["/a", "/b"], groups: [] },
      (a) => pin(a, "/a", true),
      ["/b", "/a"],
      [],
    ],
    [
      "pinning the last member of a group deletes the group",
      { pins: [], groups: [g("g1", "teal", ["/a"]), g("g2", "pink", ["/b", "/c"])] },
      (a) => pin(a, "/a", true),
      ["/a"],
      ["g2:pink:/b,/c"],
    ],
    [
      "pinning one member keeps the rest of the group",
      { pins: [], groups: [g("g1", "teal", ["/a", "/b"])] },
      (a) => pin(a, "/b", true),
      ["/b"],
      ["g1:teal:/a"],
    ],
    [
      "unpin removes only the pin",
      { pins: ["/a", "/b"], groups: [g("g1", "teal", ["/c"])] },
      (a) => pin(a, "/a", false),
      ["/b"],
      ["g1:teal:/c"],
    ],
    [
      "moving the last member to another group deletes the first group",
      { pins: [], groups: [g("g1", "teal", ["/a"]), g("g2", "pink", ["/b"])] },
      (a) => moveToGroup(a, "/a", "g2"),
      [],
      ["g2:pink:/b,/a"],
    ],
    [
      "moving a pinned path into a group unpins it",
      { pins: ["/a", "/b"], groups: [g("g1", "teal", ["/c"])] },
      (a) => moveToGroup(a, "/a", "g1"),
      ["/b"],
      ["g1:teal:/c,/a"],
    ],
    [
      "add to new group picks the first unused colour",
      { pins: [], groups: [g("g1", "purple", ["/b"]), g("g2", "teal", ["/c"])] },
      (a) => moveToGroup(a, "/a", null, "g3"),
      [],
      ["g1:purple:/b", "g2:teal:/c", "g3:coral:/a"],
    ],
    [
      "new group colour is chosen after the path left its old group",
      { pins: [], groups: [g("g1", "purple", ["/a"])] },
      (a) => moveToGroup(a, "/a", null, "g2"),
      [],
      ["g2:purple:/a"],
    ],
    [
      "prune drops paths and empty groups",
      { pins: [], groups: [g("g1", "teal", ["/a", "/b"]), g("g2", "pink", ["/c"])] },
      (a) => ({ pins: a.pins, groups: prune(a.groups, ["/a", "/c"]) }),
      [],
      ["g1:teal:/b"],
    ],
  ];
  it.each(cases)("%s", (_what, start, op, pins, groups) => {
    const out = op(start);
    expect(out.pins).toEqual(pins);
    expect(
      out.groups.map((x) => `${x.id}:${x.color}:${x.paths.join(",")}`),
    ).toEqual(groups);
  });

  it("starts renaming a group it creates", () => {
    const out = moveToGroup({ pins: [], groups: [] }, "/a", null);
    expect(out.created).toBe(out.groups[0].id);
    expect(out.groups[0]).toMatchObject({ name: "New group", folded: false });
  });
});

describe("group colours and names", () => {
  const seven = GROUP_COLORS.map((c, i) => g(`g${i}`, c.id, [`/${i}`]));
  // [what, groups, next colour]
  const cases: [string, GroupRecord[], string][] = [
    ["no groups", [], "purple"],
    ["all seven used, seven groups", seven, "purple"],
    ["all seven used, nine groups", [...seven, g("x", "teal", ["/x"]), g("y", "gray", ["/y"])], "coral"],
    ["gap in the middle", [g("a", "purple", ["/a"]), g("b", "coral", ["/b"])], "teal"],
    ["unknown colour ids do not count as used", [g("a", "mauve", ["/a"])], "purple"],
  ];
  it.each(cases)("next colour: %s", (_what, groups, want) => {
    expect(nextGroupColor(groups)).toBe(want);
  });

  it("draws unknown colour ids in the first colour", () => {
    expect(groupColorValue("mauve")).toBe("#7f77dd");
    expect(groupColorValue("amber")).toBe("#ba7517");
  });

  it("makes distinct ids from the time and a counter", () => {
    const [a, b] = [newGroupId(5), newGroupId(5)];
    expect(a).toMatch(/^g5-\d+$/);
    expect(a).not.toBe(b);
  });

  // [old name, typed text, result]
  const names: [string, string, string][] = [
    ["Work", "  Reading  ", "Reading"],
    ["Work", "   ", "Work"],
    ["Work", "", "Work"],
  ];
  it.each(names)("renaming %s with %j gives %s", (old, text, want) => {
    expect(renamedTo(old, text)).toBe(want);
  });
});
