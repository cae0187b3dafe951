import { strToU8, zipSync } from "fflate";
import { afterEach, describe, expect, it, vi } from "vitest";

import { makeTar } from "../../archive/testing/tarWriter";
import { openPages } from "./openPages";
import { pageCountText, pageOrder, pictureType, shownPages } from "./pageOrder";

describe("page order", () => {
  it("keeps pictures only, without macOS metadata and hidden files", () => {
    expect(
      pageOrder(["__MACOSX/._1.jpg", "._2.jpg", "a/.hidden.png", "notes.txt", "cover.JPG", "x.webp", "folder/"]),
    ).toEqual(["cover.JPG", "x.webp"]);
  });

  it("sorts numbers by value and ignores case", () => {
    expect(pageOrder(["10.jpg", "2.jpg", "1.jpg", "Page10.png", "page9.png"])).toEqual([
      "1.jpg",
      "2.jpg",
      "10.jpg",
      "page9.png",
      "Page10.png",
    ]);
  });

  // [path, type]
  it.each([
    ["a/b.JPEG", "image/jpeg"],
    ["x.avif", "image/avif"],
    ["x.bmp", "image/bmp"],
    ["x.tiff", null],
    ["dir.png/file", null],
  ])("%s is %s", (path, type) => expect(pictureType(path)).toBe(type));
});

describe("spreads", () => {
  const pagesOf = (count: number) => {
    const seen: number[][] = [];
    let p = 0;
    for (;;) {
      const s = shownPages(p, count, true);
      seen.push(s.pages);
      if (s.atEnd) return seen;
      p = s.next;
    }
  };

  // [page count, shown pages from first to last]
  it.each([
    [6, [[0], [1, 2], [3, 4], [5]]],
    [5, [[0], [1, 2], [3, 4]]],
    [1, [[0]]],
    [2, [[0], [1]]],
  ])("%i pages turn as %j", (count, expected) => {
    expect(pagesOf(count)).toEqual(expected);
  });

  it("moves an even page to the start of its spread", () => {
    const s = shownPages(4, 32, true);
    expect(s.pages).toEqual([3, 4]);
    expect(pageCountText(s, 32)).toBe("4\u20135 of 32");
    expect(s.previous).toBe(1);
    expect(shownPages(1, 32, true).previous).toBe(0);
  });

  it("turns single pages and holds the page at the last", () => {
    const s = shownPages(40, 32, false);
    expect([s.first, s.atEnd, s.next, s.previous]).toEqual([31, true, 32, 30]);
    expect(pageCountText(shownPages(0, 32, false), 32)).toBe("1 of 32");
    expect(shownPages(0, 0, false).pages).toEqual([0]);
  });
});

describe("openPages", () => {
  afterEach(() => vi.unstubAllGlobals());

  function stubUrls() {
    const made: Blob[] = [];
    const revoked: string[] = [];
    vi.stubGlobal("URL", {
      ...URL,
      createObjectURL: (blob: Blob) => {
        made.push(blob);
        return `blob:${made.length}`;
      },
      revokeObjectURL: (url: string) => revoked.push(url),
    });
    return { made, revoked };
  }

  it("extracts a zip page once, when first asked, and revokes on close", () => {
    const { made, revoked } = stubUrls();
    const pages = openPages(zipSync({ "2.png": strToU8("two"), "1.png": strToU8("one"), "info.txt": strToU8("x") }));
    expect(pages.names).toEqual(["1.png", "2.png"]);
    expect(made.length).toBe(0);
    expect(pages.url(1)).toBe("blob:1");
    expect(pages.url(1)).toBe("blob:1");
    expect(made.map((b) => b.type)).toEqual(["image/png"]);
    pages.close();
    expect(revoked).toEqual(["blob:1"]);
  });

  it("reads tar comics with long paths", () => {
    stubUrls();
    const long = `${"chapter-one/".repeat(10)}01.jpg`;
    const pages = openPages(makeTar([{ name: "@LongLink", type: "L", data: long }, { name: "x", data: "jpeg" }]));
    expect(pages.names).toEqual([long]);
  });

  it("fails one page that cannot be extracted, not the comic", () => {
    stubUrls();
    const zip = zipSync({ "1.png": strToU8("one"), "2.png": strToU8("two") });
    const dv = new DataView(zip.buffer);
    for (let i = 0; i + 4 <= zip.length; i++) {
      if (dv.getUint32(i, true) === 0x02014b50 && zip[i + 46] === 0x32) zip[i + 10] = 12; // 2.png: bzip2
    }
    const pages = openPages(zip);
    expect(pages.count).toBe(2);
    expect(pages.url(0)).toBe("blob:1");
    expect(() => pages.url(1)).toThrow(/compression method/);
  });

  it("reports what is not a comic archive", () => {
    expect(() => openPages(strToU8("plain"))).toThrow(/not a zip/);
  });
});
