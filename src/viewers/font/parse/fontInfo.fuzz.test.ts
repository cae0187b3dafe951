// @vitest-environment node
import { describe } from "vitest";

import { unzlibAtMost } from "../../../formats/zlib";
import { bytesFrom, fixture, fuzzReader } from "../../../test/fuzz";
import { readFontInfo } from "./fontInfo";

/**
 * A WOFF file whose one table, said to be 200,001 bytes unpacked, is zlib data
 * that makes every further zero byte a run of 258 zeros: about 200 MB.
 */
function woffBomb(): Uint8Array {
  const packed = 200_000;
  const out = new Uint8Array(64 + packed);
  const dv = new DataView(out.buffer);
  out.set([0x77, 0x4f, 0x46, 0x46]); // wOFF
  dv.setUint32(8, out.length);
  dv.setUint16(12, 1);
  out.set([0x6e, 0x61, 0x6d, 0x65], 44); // name
  dv.setUint32(48, 64);
  dv.setUint32(52, packed);
  dv.setUint32(56, packed + 1);
  out.set([0x78, 0xda, 0xed, 0xc0, 0x31, 0x01, 0x00, 0x00, 0x00, 0xc2, 0x20, 0xfb, 0xa7, 0x36, 0xc4, 0x5e, 0x18], 64);
  return out;
}

const seeds = [
  fixture("e2e/fixtures/fonts/DejaVuSerif-Bold-subset.ttf"),
  fixture("e2e/fixtures/fonts/DejaVuSerif-Bold-subset.woff"),
];

describe("font reader", () => {
  fuzzReader({
    name: "font",
    input: bytesFrom(seeds),
    runs: 1000,
    // a damaged font is still shown, with less information: never a failure
    messages: [],
    regressions: [["a WOFF table that unpacks far past its stated size", woffBomb()]],
    read: (bytes: Uint8Array) => readFontInfo(bytes, unzlibAtMost),
  });
});
