import fc from "fast-check";
import { unzipSync } from "fflate";
import { describe } from "vitest";

import { bytesFrom, fixture, fuzzReader, zipMessages, zipWithMutated } from "../../test/fuzz";
import { writeHtml } from "./odfHtml";
import { readOdt } from "./odtReader";

const sample = fixture("e2e/fixtures/office/sample.odt");
const files = unzipSync(sample);

describe("OpenDocument text reader", () => {
  fuzzReader({
    name: "odt",
    // whole packages mutated, and valid packages around a mutated part
    input: fc.oneof(bytesFrom([sample], 256 * 1024), zipWithMutated(files, ["content.xml", "styles.xml", "META-INF/manifest.xml"])),
    runs: 150,
    msPerKb: 20,
    messages: [
      ...zipMessages,
      /^The archive has no entry named /,
      "This document is protected by a password.",
      "This is not an OpenDocument text file.",
      "The XML is not well formed.",
    ],
    read: (bytes: Uint8Array) => {
      const odt = readOdt(bytes);
      for (const part of [odt.header, odt.body, odt.footer]) {
        if (part) writeHtml(part, { styles: odt.bodyStyles, picture: odt.picture });
      }
      return odt;
    },
  });
});
