// A 15-page report as LibreOffice exports it (embedded font subsets,
// headings as bookmarks), made from a generated flat OpenDocument text.
// Made once and kept in the temporary folder: LibreOffice is slow to start.
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const WORDS = (
  "the report shows how each part of the plan moved during the year with figures " +
  "for every region and notes on what changed"
).split(" ");
const SECTIONS = 13;

function flatText() {
  let seed = 7;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const sentence = () => {
    const words = Array.from({ length: 8 + Math.floor(next() * 14) }, () => WORDS[Math.floor(next() * WORDS.length)]);
    return words.join(" ").replace(/^./, (c) => c.toUpperCase()) + ".";
  };
  let body = "";
  for (let s = 1; s <= SECTIONS; s++) {
    body += `<text:h text:style-name="Heading_20_1" text:outline-level="1">${s}. Section ${s}</text:h>\n`;
    for (let p = 0; p < (s === SECTIONS ? 4 : 9); p++) {
      body += `<text:p text:style-name="Text_20_body">${Array.from({ length: 6 }, sentence).join(" ")}</text:p>\n`;
    }
  }
  return `<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
<office:body><office:text>
<text:h text:style-name="Title" text:outline-level="1">Annual report</text:h>
${body}</office:text></office:body></office:document>
`;
}

/** The path of the report; made with LibreOffice on first use. */
export function reportPdf() {
  const kept = join(tmpdir(), "quillfern-bench-report-15.pdf");
  if (existsSync(kept)) return kept;
  const folder = mkdtempSync(join(tmpdir(), "quillfern-report-"));
  try {
    writeFileSync(join(folder, "report.fodt"), flatText());
    const made = spawnSync(
      "libreoffice",
      [`-env:UserInstallation=file://${folder}/profile`, "--headless", "--convert-to", "pdf", "--outdir", folder,
        join(folder, "report.fodt")],
      { stdio: "ignore", timeout: 600_000 },
    );
    const pdf = join(folder, "report.pdf");
    if (made.error || !existsSync(pdf)) {
      throw new Error("LibreOffice could not make the report (apt-get install libreoffice-writer-nogui)");
    }
    const pages = (readFileSync(pdf, "latin1").match(/\/Type\s*\/Page[^s]/g) ?? []).length;
    if (pages !== 15) throw new Error(`the report has ${pages} pages, not 15`);
    renameSync(pdf, kept);
    return kept;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
