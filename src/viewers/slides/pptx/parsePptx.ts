// The PowerPoint parser, called with the reader's settings: pictures as
// data URLs, no video or sound. Runs in a worker or on the window's thread.

// The package's ES module build; its "main" entry is a UMD bundle that test
// runners load as an empty module.
import { parse } from "pptxtojson/dist/index.js";

import { listZip } from "../../../formats/zip";
import type { ParsedPptx } from "./parsedTypes";

export async function parsePptx(bytes: ArrayBuffer): Promise<ParsedPptx> {
  // A file that is not a zip package fails with our sentence, not the parser's.
  listZip(new Uint8Array(bytes));
  const answer = await parse(bytes, { imageMode: "base64", videoMode: "none", audioMode: "none" });
  return { size: answer.size, slides: answer.slides as unknown as ParsedPptx["slides"] };
}
