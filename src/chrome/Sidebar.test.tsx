import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it } from "vitest";

import type { GroupRecord } from "./session/sessionRecord";
import { Sidebar } from "./Sidebar";
import type { DocumentRecord } from "../viewers/types";

afterEach(cleanup);

const doc = (path: string): DocumentRecord => ({
  path,
  name: path.slice(path.lastIndexOf("/") + 1),
  ext: "txt",
  size: 1,
  modified: 1,
  isText: true,
});

const docs = ["/home/ann/a/notes.txt", "/home/ann/b/notes.txt", "/home/ann/song.txt"].map(doc);

/** The sidebar with the root view's state, so operations show at once. */
function Harness(props: {
  documents?: DocumentRecord[];
  pins?: string[];
  groups?: GroupRecord[];
  panePaths?: (string | null)[];
  closed?: string[][];
}) {
  const [pins, setPins] = useState(props.pins ?? []);
  const [groups, setGroups] = useState(props.groups ?? []);
  return (
    <Sidebar
      top={null}
      documents={props.documents ?? docs}
      focusedPath={props.panePaths?.[0] ?? null}
      panePaths={props.panePaths ?? [null]}
      changed={new Set()}
      pins={pins}
      groups={groups}
      setPins={setPins}
      setGroups={setGroups}
      select={() => {}}
      closePaths={(paths) => props.closed?.push(paths)}
      popOut={() => {}}
      openDefaultApps={() => {}}
      openWhatsNew={() => {}}
      telemetry={null}
      setTelemetry={() => {}}
    />
  );
}

const rowOf = (name: string, nth = 0) =>
  screen.getAllByText(name, { selector: ".row-title" })[nth].closest("li")!;

/** Right-clicks a row; the menus load on the first right-click. */
async function openMenu(name: string) {
  fireEvent.contextMenu(rowOf(name));
  return screen.findByRole("menu", {}, { timeout: 10000 });
}

// The first right-click loads the menus, which can be slow on a busy machine.
describe("Sidebar", { timeout: 20000 }, () => {
  it("shows folders only for shared names, and pane chips while split", () => {
    render(<Harness panePaths={["/home/ann/song.txt", "/home/ann/a/notes.txt"]} />);
    expect(within(rowOf("notes.txt", 0)).getByText("~/a")).toBeTruthy();
    expect(within(rowOf("notes.txt", 1)).getByText("~/b")).toBeTruthy();
    expect(rowOf("song.txt").querySelector(".row-subtitle")).toBeNull();
    expect(within(rowOf("song.txt")).getByText("L")).toBeTruthy();
    expect(within(rowOf("notes.txt", 0)).getByText("R")).toBeTruthy();
    expect(rowOf("song.txt").querySelector(".row")!.className).toBe("row active");
    expect(rowOf("notes.txt", 0).querySelector(".row")!.className).toBe("row beside");
  });

  it("filters by name and empties the filter on Escape", () => {
    render(<Harness />);
    const field = screen.getByRole("searchbox", { name: "Filter files" });
    fireEvent.change(field, { target: { value: "SONG" } });
    expect(screen.queryAllByText("notes.txt")).toHaveLength(0);
    fireEvent.change(field, { target: { value: "ann" } });
    expect(screen.getByText("No open files match.")).toBeTruthy();
    fireEvent.keyDown(field, { key: "Escape" });
    expect(screen.getAllByText("notes.txt")).toHaveLength(2);
  });

  it("disables Close Others with one document open", async () => {
    render(<Harness documents={[docs[2]]} />);
    const item = within(await openMenu("song.txt")).getByRole("menuitem", { name: "Close Others" });
    expect(item.getAttribute("aria-disabled")).toBe("true");
  });

  it("pins a grouped document out of its group and drops the emptied group", async () => {
    const group: GroupRecord = {
      id: "g1", name: "Music", color: "teal", folded: false, paths: ["/home/ann/song.txt"],
    };
    render(<Harness groups={[group]} />);
    expect(screen.getByText("Music")).toBeTruthy();
    fireEvent.click(within(await openMenu("song.txt")).getByRole("menuitem", { name: "Pin" }));
    expect(screen.queryByText("Music")).toBeNull();
    expect(screen.getByText("Pinned")).toBeTruthy();
    expect(screen.getByText("Other files")).toBeTruthy();
  });

  it("names a new group on the spot; blank names keep the old one", async () => {
    render(<Harness />);
    fireEvent.click(
      within(await openMenu("song.txt")).getByRole("menuitem", { name: "Add to New Group" }),
    );
    let field = screen.getByRole("textbox", { name: "Group name" });
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: "   " } });
    fireEvent.blur(field);
    expect(screen.getByText("New group")).toBeTruthy();

    fireEvent.doubleClick(screen.getByText("New group"));
    field = screen.getByRole("textbox", { name: "Group name" });
    fireEvent.change(field, { target: { value: " Music " } });
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.blur(field);
    expect(screen.getByText("Music")).toBeTruthy();

    fireEvent.doubleClick(screen.getByText("Music"));
    field = screen.getByRole("textbox", { name: "Group name" });
    fireEvent.change(field, { target: { value: "Other" } });
    fireEvent.keyDown(field, { key: "Escape" });
    expect(screen.getByText("Music")).toBeTruthy();
  });
});
