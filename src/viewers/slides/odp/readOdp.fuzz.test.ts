import fc from "fast-check";
import { unzipSync } from "fflate";
import { afterEach, beforeEach, describe, vi } from "vitest";

import { bytesFrom, fixture, fuzzReader, zipMessages, zipWithMutated } from "../../../test/fuzz";
import { readOdp } from "./readOdp";

const sample = fixture("e2e/fixtures/slides/harbour.odp");
const files = unzipSync(sample);

beforeEach(() => {
  vi.spyOn(URL, "createObjectURL").mockImplementation(() => "blob:picture");
  vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("OpenDocument presentation reader", () => {
  fuzzReader({
    name: "odp",
    input: fc.oneof(bytesFrom([sample], 256 * 1024), zipWithMutated(files, ["content.xml", "styles.xml"])),
    runs: 150,
    msPerKb: 20,
    messages: [
      ...zipMessages,
      "There is no content.xml in this file.",
      "The XML is not well formed.",
    ],
    read: async (bytes: Uint8Array) => {
      const deck = await readOdp(bytes);
      deck.close();
      return deck;
    },
  });
});
