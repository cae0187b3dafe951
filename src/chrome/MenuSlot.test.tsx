import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { Sidebar } from "./Sidebar";
import type { DocumentRecord } from "../viewers/types";

const menus = vi.hoisted(() => ({ loaded: 0 }));
vi.mock("./contextMenus", async (actual) => {
  menus.loaded++;
  return actual();
});

afterEach(cleanup);

const doc = (path: string): DocumentRecord => ({
  path,
  name: path.slice(path.lastIndexOf("/") + 1),
  ext: "txt",
  size: 1,
  modified: 1,
  isText: true,
});

describe("sidebar context menus", { timeout: 20000 }, () => {
  it("load on the first right-click, which opens its menu", async () => {
    const popOut = vi.fn();
    render(
      <Sidebar
        top={null}
        documents={[doc("/a/one.txt"), doc("/a/two.txt")]}
        focusedPath={null}
        panePaths={[null]}
        changed={new Set()}
        pins={[]}
        groups={[]}
        setPins={() => {}}
        setGroups={() => {}}
        select={() => {}}
        closePaths={() => {}}
        popOut={popOut}
        openDefaultApps={() => {}}
        openWhatsNew={() => {}}
        telemetry={null}
        setTelemetry={() => {}}
      />,
    );
    expect(screen.getByText("two.txt")).toBeTruthy();
    expect(menus.loaded).toBe(0);

    fireEvent.contextMenu(screen.getByText("two.txt").closest("li")!);
    const menu = await screen.findByRole("menu", {}, { timeout: 10000 });
    expect(menus.loaded).toBe(1);
    fireEvent.click(within(menu).getByRole("menuitem", { name: "Pop Out" }));
    expect(popOut).toHaveBeenCalledWith("/a/two.txt");
  });
});
