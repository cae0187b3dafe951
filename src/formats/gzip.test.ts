import { gzipSync, strToU8 } from "fflate";
import { describe, expect, it } from "vitest";

import { GzipError, gunzip, gzipName, isGzip } from "./gzip";

/** A gzip header with the given flag bits, extra field and name bytes. */
function header(flags: number, extra?: number[], name?: number[]): Uint8Array {
  const bytes = [0x1f, 0x8b, 8, flags, 0, 0, 0, 0, 0, 3];
  if (extra) bytes.push(extra.length & 255, extra.length >> 8, ...extra);
  if (name) bytes.push(...name);
  return new Uint8Array(bytes);
}

const ascii = (s: string) => [...s].map((c) => c.charCodeAt(0));

describe("gzipName", () => {
  // [header, expected name]
  it.each([
    ["name", header(8, undefined, [...ascii("report.txt"), 0]), "report.txt"],
    ["name after an extra field", header(12, [1, 2, 3, 4], [...ascii("a.tar"), 0]), "a.tar"],
    ["folders dropped", header(8, undefined, [...ascii("C:\\x\\y/notes.md"), 0]), "notes.md"],
    ["Latin-1", header(8, undefined, [0x63, 0x61, 0x66, 0xe9, 0]), "café"],
    ["no name flag", header(0, undefined, [...ascii("ignored"), 0]), null],
    ["empty name", header(8, undefined, [0]), null],
    ["unterminated", header(8, undefined, ascii("cut")), null],
  ])("%s", (_, bytes, expected) => {
    expect(gzipName(bytes)).toBe(expected);
  });

  it("reads the name fflate stores", () => {
    expect(gzipName(gzipSync(strToU8("x"), { filename: "inner.txt" }))).toBe("inner.txt");
  });
});

describe("gunzip", () => {
  it("decompresses one member and several", () => {
    const one = gzipSync(strToU8("hello "));
    const two = gzipSync(strToU8("world"));
    expect(new TextDecoder().decode(gunzip(one))).toBe("hello ");
    const both = new Uint8Array([...one, ...two]);
    expect(isGzip(both)).toBe(true);
    expect(new TextDecoder().decode(gunzip(both))).toBe("hello world");
  });

  it("stops a bomb at the limit with a clear message", () => {
    const bomb = gzipSync(new Uint8Array(2 * 1024 * 1024), { level: 9 });
    expect(bomb.length).toBeLessThan(64 * 1024);
    const error = (() => {
      try {
        gunzip(bomb, { maxBytes: 1024 * 1024 });
      } catch (e) {
        return e;
      }
    })();
    expect(error).toBeInstanceOf(GzipError);
    expect((error as GzipError).kind).toBe("too-large");
    expect((error as Error).message).toBe("This file unpacks to more than 1 MB, too large to open.");
  });

  it("keeps to the limit even when the trailer lies about the size", () => {
    const bomb = gzipSync(new Uint8Array(2 * 1024 * 1024));
    bomb.set([1, 0, 0, 0], bomb.length - 4);
    expect(() => gunzip(bomb, { maxBytes: 1024 * 1024 })).toThrow(/too large/);
  });

  it("reports damaged and truncated data", () => {
    const whole = gzipSync(strToU8("x".repeat(5000)));
    expect(() => gunzip(whole.subarray(0, whole.length / 2))).toThrow(/damaged/);
    expect(() => gunzip(new Uint8Array([0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3, 0xff, 0xff]))).toThrow(GzipError);
  });
});
