import { describe } from "vitest";

import { bytes, bytesFrom, fixture, fuzzReader, nested } from "../../test/fuzz";
import { TOO_DEEP, readFb2 } from "./readFb2";

const book = (body: string) =>
  bytes(`<?xml version="1.0" encoding="utf-8"?><FictionBook xmlns:l="http://www.w3.org/1999/xlink"><body>${body}</body></FictionBook>`);

const seeds = [
  fixture("e2e/fixtures/books/lantern.fb2"),
  book('<section><title><p>One</p><p>Two</p></title><p>A <emphasis>b <a l:href="#n1" type="note">1</a></emphasis></p><table><tr><th>h</th><td>d</td></tr></table></section>'),
];

describe("FictionBook reader", () => {
  fuzzReader({
    name: "fb2",
    input: bytesFrom(seeds, 64 * 1024),
    runs: 300,
    msPerKb: 20,
    messages: ["This book's XML is damaged.", "This is not a FictionBook file.", TOO_DEEP],
    regressions: [
      ["sections nested 2,500 deep", book(nested("<section>", "</section>", 2500, "<p>deep</p>"))],
    ],
    read: (data: Uint8Array) => readFb2(data),
  });
});
