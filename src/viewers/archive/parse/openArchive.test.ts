import { gzipSync, strToU8, zipSync } from "fflate";
import { describe, expect, it } from "vitest";

import { deflatedRun, zipOf } from "../../../formats/testing/zipWriter";
import { makeTar } from "../testing/tarWriter";
import { buildTree } from "./folderTree";
import { NOT_IN_ARCHIVE, openArchive } from "./openArchive";

const text = (b: Uint8Array | Promise<Uint8Array>) => new TextDecoder().decode(b as Uint8Array);

/** Sets the "encrypted" flag of every entry, in local and central headers. */
function markEncrypted(zip: Uint8Array): Uint8Array {
  const out = zip.slice();
  const dv = new DataView(out.buffer);
  for (let i = 0; i + 4 <= out.length; i++) {
    const sig = dv.getUint32(i, true);
    if (sig === 0x04034b50) out[i + 6]! |= 1;
    if (sig === 0x02014b50) out[i + 8]! |= 1;
  }
  return out;
}

describe("openArchive", () => {
  it("lists a zip without the macOS metadata and reads one entry", () => {
    const zip = zipSync({
      "book/": new Uint8Array(0),
      "book/ch1.txt": strToU8("one"),
      "book/.DS_Store": strToU8("x"),
      "__MACOSX/": new Uint8Array(0),
      "__MACOSX/book/._ch1.txt": strToU8("x"),
    });
    const listing = openArchive(zip, "zip", "a.zip");
    expect(listing.kind).toBe("Zip archive");
    expect(listing.entries).toEqual([
      { path: "book", size: 0, dir: true },
      { path: "book/ch1.txt", size: 3, dir: false },
    ]);
    expect(text(listing.read("book/ch1.txt"))).toBe("one");
    expect(() => listing.read("nope")).toThrow(NOT_IN_ARCHIVE);
  });

  it("fails an encrypted zip entry with a message about its password", () => {
    const listing = openArchive(markEncrypted(zipSync({ "secret.txt": strToU8("hidden") })), "zip", "s.zip");
    expect(() => listing.read("secret.txt")).toThrow(/password/);
  });

  it("refuses a zip entry that inflates past the limit", () => {
    const listing = openArchive(zipSync({ "zeros.bin": new Uint8Array(2 << 20) }), "zip", "b.zip", {
      maxBytes: 1 << 20,
    });
    expect(() => listing.read("zeros.bin")).toThrow(/too large/);
  });

  it("lists an entry by its stated size and refuses it as damaged when it unpacks to more", () => {
    const bomb = zipOf([{ name: "bomb.txt", method: 8, data: deflatedRun(300 * 1024 * 1024), size: 10 }]);
    const listing = openArchive(bomb, "zip", "bomb.zip");
    expect(listing.entries).toEqual([{ path: "bomb.txt", size: 10, dir: false }]);
    expect(() => listing.read("bomb.txt")).toThrow("This entry is damaged: it unpacks to more than its listed size.");
  });

  it("reads tar, compressed tar and single gzip files by content", () => {
    const tar = makeTar([{ name: "docs/a.txt", data: "alpha", mtime: 1_600_000_000 }]);
    const plain = openArchive(tar, "tar", "x.tar");
    expect(plain.kind).toBe("Tar archive");
    expect(plain.entries).toEqual([{ path: "docs/a.txt", size: 5, dir: false, modified: 1_600_000_000_000 }]);
    expect(text(plain.read("docs/a.txt"))).toBe("alpha");

    const packed = openArchive(gzipSync(tar), "gz", "notes.gz");
    expect(packed.kind).toBe("Compressed tar archive");
    expect(text(packed.read("docs/a.txt"))).toBe("alpha");
  });

  // [stored name, document name, listed path]
  it.each([
    ["inner.txt", "outer.gz", "inner.txt"],
    [undefined, "report.txt.gz", "report.txt"],
    [undefined, "data.GZIP", "data"],
    [undefined, ".gz", "file"],
  ])("names a gzip file %s / %s as %s", (stored, name, path) => {
    const listing = openArchive(gzipSync(strToU8("hello"), stored ? { filename: stored } : {}), "gz", name);
    expect(listing.kind).toBe("Gzip file");
    expect(listing.entries).toEqual([{ path, size: 5, dir: false }]);
    expect(text(listing.read("anything"))).toBe("hello");
  });

  it("stops a gzip bomb with a clear message", () => {
    expect(() => openArchive(gzipSync(new Uint8Array(2 << 20)), "gz", "bomb.gz", { maxBytes: 1 << 20 })).toThrow(
      /too large to open/,
    );
  });

  // [bytes, extension, message]
  it.each([
    [makeTar([{ name: "a", data: "a", old: true }]), "tar", "This is not an archive this app can read."],
    [strToU8("plain text"), "zip", "This zip file is damaged."],
    [strToU8("plain text"), "jar", "This is not an archive this app can read."],
  ])("fails what it cannot read (%#)", (bytes, ext, message) => {
    expect(() => openArchive(bytes, ext, "x")).toThrow(message);
  });

  it("reports a truncated tar", () => {
    const tar = makeTar([{ name: "big.bin", data: new Uint8Array(5000) }]);
    expect(() => openArchive(tar.subarray(0, 2048), "tar", "x.tar")).toThrow(/damaged/);
  });
});

describe("buildTree", () => {
  it("implies folders, sorts folders first in natural order and counts files", () => {
    const { tree, files, bytes, hasTimes } = buildTree([
      { path: "alpha.txt", size: 1, dir: false },
      { path: "zeta/chapter 10.txt", size: 10, dir: false },
      { path: "zeta/chapter 2.txt", size: 2, dir: false },
      { path: "zeta/Émile.txt", size: 3, dir: false },
      { path: "zeta/emile2.txt", size: 4, dir: false },
    ]);
    expect(tree.get("")!.map((c) => c.name)).toEqual(["zeta", "alpha.txt"]);
    expect(tree.get("zeta")!.map((c) => c.name)).toEqual([
      "chapter 2.txt",
      "chapter 10.txt",
      "Émile.txt",
      "emile2.txt",
    ]);
    expect([files, bytes, hasTimes]).toEqual([5, 20, false]);
  });

  it("keeps the tree whole with empty paths and empty components", () => {
    const { tree, files } = buildTree([
      { path: "", size: 0, dir: true },
      { path: "/", size: 5, dir: false },
      { path: "a//b.txt", size: 1, dir: false },
      { path: "/abs/c.txt", size: 1, dir: false },
    ]);
    expect(tree.get("")!.map((c) => c.name)).toEqual(["a", "abs"]);
    expect(tree.get("a")!.map((c) => [c.name, c.path])).toEqual([["b.txt", "a//b.txt"]]);
    expect(tree.get("abs")!.map((c) => c.path)).toEqual(["/abs/c.txt"]);
    expect(files).toBe(2);
  });

  it("lets a later entry replace an earlier one and notices times", () => {
    const { tree, hasTimes } = buildTree([
      { path: "a.txt", size: 1, dir: false, modified: 0 },
      { path: "a.txt", size: 2, dir: false, modified: 5000 },
    ]);
    expect(tree.get("")!.map((c) => c.size)).toEqual([2]);
    expect(hasTimes).toBe(true);
  });
});

describe("folder pages", () => {
  it("carry a folder's rows to the window and back", async () => {
    const { ArchiveSession } = await import("../archiveSession");
    const { unpackFolder } = await import("./folderPage");
    const session = new ArchiveSession(
      makeTar([
        { name: "b/", type: "5", mtime: 10 },
        { name: "b/x.txt", data: "xx", mtime: 20 },
        { name: "a.txt", data: "a" },
      ]),
      "tar",
      "t.tar",
    );
    expect(session.summary).toEqual({ kind: "Tar archive", files: 2, bytes: 3, hasTimes: true, empty: false });
    const top = unpackFolder(session.folder("")!);
    expect([0, 1].map((i) => top.row(i))).toEqual([
      { name: "b", path: "b", dir: true, size: 0, modified: 10_000 },
      { name: "a.txt", path: "a.txt", dir: false, size: 1, modified: undefined },
    ]);
    expect(session.folder("missing")).toBeNull();
    expect(new ArchiveSession(makeTar([{ name: ".DS_Store", data: "x" }]), "tar", "e.tar").summary.empty).toBe(true);
  });
});
