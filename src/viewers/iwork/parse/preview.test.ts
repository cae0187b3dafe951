import { strToU8, zipSync } from "fflate";
import { describe, expect, it } from "vitest";

import { applicationName, previewPicture } from "./preview";

const pkg = (names: string[]) => zipSync(Object.fromEntries(names.map((n) => [n, strToU8(n)])));
const text = (bytes: Uint8Array) => new TextDecoder().decode(bytes);

describe("iWork preview picture", () => {
  // [entries in the package, picture shown]
  it.each([
    [["QuickLook/Thumbnail.jpg", "preview-web.jpg"], "QuickLook/Thumbnail.jpg"],
    [["preview-web.jpg", "QuickLook/Thumbnail.jpg", "preview.jpg"], "preview.jpg"],
    [["Index/Document.iwa", "preview-micro.jpg"], "preview-micro.jpg"],
    [["/preview-web.jpg", "preview-micro.jpg"], "preview-micro.jpg"],
  ])("%j shows %s", (names, shown) => {
    expect(text(previewPicture(pkg(names), "Pages"))).toBe(shown);
  });

  it.each([
    ["numbers", pkg(["Index/Document.iwa"]), "This Numbers file has no preview picture inside it."],
    ["key", strToU8("not a zip at all"), "This Keynote file could not be read. Save it again in Keynote to show it here."],
  ])("a .%s file fails with the viewer's text", (ext, bytes, message) => {
    expect(() => previewPicture(bytes, applicationName(ext))).toThrow(message);
  });

  it("names the application by extension", () => {
    expect(["key", "pages", "numbers", "zip"].map(applicationName)).toEqual(["Keynote", "Pages", "Numbers", "iWork"]);
  });
});
