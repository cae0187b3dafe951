import { afterEach, describe, expect, it } from "vitest";
import {
  NOT_IN_APP,
  assetUrl,
  createWindow,
  currentWindow,
  emit,
  emitTo,
  errorText,
  inApp,
  invoke,
  listen,
  mediaFileUrl,
  onDragDropEvent,
  openDialog,
  openPath,
  openUrl,
  restart,
  revealItemInDir,
  setHostBridge,
  siteBase,
  writeText,
  appVersion,
  windowLabel,
  type DragDropEvent,
} from ".";
import { installFakeHost } from "./fakeHost";

afterEach(() => setHostBridge(undefined));

describe("commands sent to the host", () => {
  // [call, command key, arguments]
  const cases: [string, () => Promise<unknown>, string, unknown][] = [
    ["emit", () => emit("files-opened"), "plugin:event|emit", { event: "files-opened", payload: null }],
    ["emitTo", () => emitTo("main", "open-paths", ["/a.md"]), "plugin:event|emit_to", { target: "main", event: "open-paths", payload: ["/a.md"] }],
    ["setTitle", () => currentWindow.setTitle("notes.md"), "plugin:window|set_title", { value: "notes.md" }],
    ["setFocus", () => currentWindow.setFocus(), "plugin:window|set_focus", {}],
    ["setAlwaysOnTop", () => currentWindow.setAlwaysOnTop(true), "plugin:window|set_always_on_top", { value: true }],
    ["setTheme", () => currentWindow.setTheme(null), "plugin:window|set_theme", { value: null }],
    ["startDragging", () => currentWindow.startDragging(), "plugin:window|start_dragging", {}],
    ["close", () => currentWindow.close(), "plugin:window|close", {}],
    [
      "createWindow",
      () => createWindow({ label: "pop-17", title: "a.pdf", width: 640, height: 520, minWidth: 360, minHeight: 260 }),
      "plugin:webview|create_webview_window",
      { options: { label: "pop-17", title: "a.pdf", width: 640, height: 520, minWidth: 360, minHeight: 260, url: "index.html", focus: true, alwaysOnTop: false } },
    ],
    ["openDialog", () => openDialog({ multiple: true, directory: false }), "plugin:dialog|open", { options: { multiple: true, directory: false } }],
    ["openUrl", () => openUrl("https://example.org/"), "plugin:opener|open_url", { url: "https://example.org/" }],
    ["openPath", () => openPath("/home/u/a.docx"), "plugin:opener|open_path", { path: "/home/u/a.docx" }],
    ["revealItemInDir", () => revealItemInDir("/home/u/a.docx"), "plugin:opener|reveal_item_in_dir", { paths: ["/home/u/a.docx"] }],
    ["writeText", () => writeText("/home/u/a.docx"), "plugin:clipboard-manager|write_text", { text: "/home/u/a.docx" }],
    ["restart", () => restart(), "plugin:process|restart", {}],
    ["appVersion", () => appVersion(), "plugin:app|version", undefined],
  ];

  it.each(cases)("%s", async (_, call, cmd, args) => {
    const host = installFakeHost();
    await call();
    expect(host.calls).toEqual([{ cmd, args }]);
  });
});

describe("answers and failures", () => {
  it("keeps the host's failure text exactly", async () => {
    const host = installFakeHost();
    host.handle("stat_document", () => {
      throw "invalid args `path` for command `stat_document`: missing field `path`";
    });
    await expect(invoke("stat_document", {})).rejects.toBe(
      "invalid args `path` for command `stat_document`: missing field `path`",
    );
  });

  it("turns a thrown error into its message text", async () => {
    const host = installFakeHost();
    host.bridge.invoke = () => {
      throw new TypeError("Failed to fetch");
    };
    await expect(invoke("dev_start")).rejects.toBe("Failed to fetch");
    expect(errorText(new Error("x"))).toBe("x");
    expect(errorText(42)).toBe("42");
  });

  // [dialog answer, result]
  it.each([
    [null, null],
    [["/a.txt", "/b.txt"], ["/a.txt", "/b.txt"]],
    ["/a.txt", ["/a.txt"]],
  ])("open dialog answer %j reads as %j", async (answer, want) => {
    const host = installFakeHost();
    host.handle("plugin:dialog|open", () => answer);
    expect(await openDialog({ multiple: true, directory: false })).toEqual(want);
  });

  it("outside the desktop shell: not in app, calls fail, listening does nothing", async () => {
    expect(inApp).toBe(false);
    expect(windowLabel()).toBe("main");
    await expect(invoke("dev_start")).rejects.toBe(NOT_IN_APP);
    expect(() => listen("files-opened", () => {})()).not.toThrow();
  });

  it("knows the window label inside the shell", () => {
    installFakeHost("pop-42");
    expect(inApp).toBe(true);
    expect(windowLabel()).toBe("pop-42");
    expect(currentWindow.label).toBe("pop-42");
  });
});

describe("onDragDropEvent", () => {
  it("turns the drag events into enter, over, drop and leave, and unlistens", () => {
    const host = installFakeHost();
    const seen: DragDropEvent[] = [];
    const stop = onDragDropEvent((e) => seen.push(e));
    host.fire("drag-enter", { paths: ["/a.md", 5], position: { x: 10, y: 20 } });
    host.fire("drag-over", { position: { x: 11, y: 21 } });
    host.fire("drag-drop", { paths: ["/a.md"], position: { x: 12, y: 22 } });
    host.fire("drag-leave", null);
    expect(seen).toEqual([
      { type: "enter", paths: ["/a.md"], position: { x: 10, y: 20 } },
      { type: "over", position: { x: 11, y: 21 } },
      { type: "drop", paths: ["/a.md"], position: { x: 12, y: 22 } },
      { type: "leave" },
    ]);
    stop();
    for (const e of ["drag-enter", "drag-over", "drag-drop", "drag-leave"]) expect(host.listeners(e)).toBe(0);
  });
});

describe("assetUrl", () => {
  // [path, address]
  it.each([
    ["/home/u/My Notes/a#1.md", "asset://localhost/%2Fhome%2Fu%2FMy%20Notes%2Fa%231.md"],
    ["C:\\Users\\u\\é?.pdf", "asset://localhost/C%3A%5CUsers%5Cu%5C%C3%A9%3F.pdf"],
  ])("%s", (path, url) => {
    expect(assetUrl(path)).toBe(url);
  });

  // [host values, path, address]
  it.each([
    [{ assetBase: "http://asset.localhost/" }, "C:\\Users\\u\\é?.pdf", "http://asset.localhost/C%3A%5CUsers%5Cu%5C%C3%A9%3F.pdf"],
    [{ assetBase: "http://asset.localhost/" }, "\\\\srv\\share\\a b.md", "http://asset.localhost/%5C%5Csrv%5Cshare%5Ca%20b.md"],
    [{ assetBase: "asset://localhost/" }, "/home/u/a.md", "asset://localhost/%2Fhome%2Fu%2Fa.md"],
    [{}, "/home/u/a.md", "asset://localhost/%2Fhome%2Fu%2Fa.md"],
    [{ assetBase: "" }, "/home/u/a.md", "asset://localhost/%2Fhome%2Fu%2Fa.md"],
  ])("inside the app with %o: %s", (values, path, url) => {
    installFakeHost("main", values);
    expect(assetUrl(path)).toBe(url);
  });
});

describe("host page values", () => {
  const BASE = "http://127.0.0.1:40123/s3cr3t/";
  // [host values, path, media address]
  it.each([
    [{ mediaBase: BASE }, "/home/u/a b#1.wav", `${BASE}%2Fhome%2Fu%2Fa%20b%231.wav`],
    [{}, "/home/u/a b#1.wav", "asset://localhost/%2Fhome%2Fu%2Fa%20b%231.wav"],
    [{ mediaBase: "" }, "/m/v.mp4", "asset://localhost/%2Fm%2Fv.mp4"],
    [{ assetBase: "http://asset.localhost/" }, "C:\\m\\v.mp4", "http://asset.localhost/C%3A%5Cm%5Cv.mp4"],
  ])("media address with %o", (values, path, url) => {
    installFakeHost("main", values);
    expect(mediaFileUrl(path)).toBe(url);
  });

  it("plays from the local-file scheme outside the app", () => {
    expect(mediaFileUrl("/m/v.mp4")).toBe("asset://localhost/%2Fm%2Fv.mp4");
  });

  // [host values, site base]
  it.each([
    [{ siteBase: "https://site.example" }, "https://site.example"],
    [{ siteBase: "http://127.0.0.1:8080/" }, "http://127.0.0.1:8080"],
    [{}, ""],
  ])("site base with %o", (values, base) => {
    installFakeHost("main", values);
    expect(siteBase()).toBe(base);
  });
});
