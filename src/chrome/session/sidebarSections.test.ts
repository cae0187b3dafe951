import { describe, expect, it } from "vitest";
import type { GroupRecord } from "./sessionRecord";
import { sharedNamePaths, sidebarSections } from "./sidebarSections";

const doc = (path: string) => ({ path, name: path.split("/").pop() ?? path });
const docs = [
  "/d/Report 2024.pdf",
  "/d/report.pdf",
  "/d/notes.txt",
  "/d/song.mp3",
  "/e/notes.txt",
].map(doc);
const folded: GroupRecord = {
  id: "g1",
  name: "Music",
  color: "teal",
  folded: true,
  paths: ["/d/song.mp3", "/d/report.pdf"],
};

describe("sidebarSections", () => {
  // [what, pins, groups, filter, pinned, groups as "name:open:members", rest, label, noMatch]
  const cases: [
    string,
    string[],
    GroupRecord[],
    string,
    string[],
    string[],
    string[],
    string,
    boolean,
  ][] = [
    [
      "no filter, nothing arranged",
      [], [], "",
      [], [], docs.map((d) => d.path), "Open documents", false,
    ],
    [
      "words must all appear in the name",
      [], [], "rep 2024",
      [], [], ["/d/Report 2024.pdf"], "Open documents", false,
    ],
    [
      "case and extra white space are ignored",
      [], [], "  NOTES\t ",
      [], [], ["/d/notes.txt", "/e/notes.txt"], "Open documents", false,
    ],
    [
      "folders are not searched",
      [], [], "/e",
      [], [], [], "Open documents", true,
    ],
    [
      "pins in pin order, groups folded, the rest after",
      ["/d/notes.txt", "/d/Report 2024.pdf"], [folded], "",
      ["/d/notes.txt", "/d/Report 2024.pdf"], ["Music:false:song.mp3,report.pdf"],
      ["/e/notes.txt"], "Other files", false,
    ],
    [
      "a folded group with a match opens while filtering",
      [], [folded], "song",
      [], ["Music:true:song.mp3"], [], "Other files", false,
    ],
    [
      "a group without a match is left out while filtering",
      ["/d/notes.txt"], [folded], "notes",
      ["/d/notes.txt"], [], ["/e/notes.txt"], "Other files", false,
    ],
    [
      "no match anywhere",
      ["/d/notes.txt"], [folded], "zebra",
      [], [], [], "Other files", true,
    ],
  ];
  it.each(cases)(
    "%s",
    (_what, pins, groups, filter, pinned, grouped, rest, label, noMatch) => {
      const s = sidebarSections(docs, pins, groups, filter);
      expect(s.pinned.map((d) => d.path)).toEqual(pinned);
      expect(
        s.groups.map(
          (x) => `${x.group.name}:${x.open}:${x.docs.map((d) => d.name).join(",")}`,
        ),
      ).toEqual(grouped);
      expect(s.rest.map((d) => d.path)).toEqual(rest);
      expect(s.restLabel).toBe(label);
      expect(s.noMatch).toBe(noMatch);
    },
  );
});

describe("sharedNamePaths", () => {
  it("marks only documents whose name is shared", () => {
    expect([...sharedNamePaths(docs)]).toEqual(["/d/notes.txt", "/e/notes.txt"]);
    expect([...sharedNamePaths(docs.filter((d) => d.path !== "/e/notes.txt"))]).toEqual([]);
  });
});
