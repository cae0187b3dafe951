// A report as LibreOffice exports it (embedded font subsets, headings as
// bookmarks), made from a generated flat OpenDocument text: 15 pages, or one
// page with a single section; as PDF, Word or OpenDocument text. Made once
// and kept in the temporary folder: LibreOffice is slow to start.
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const WORDS = (
  "the report shows how each part of the plan moved during the year with figures " +
  "for every region and notes on what changed"
).split(" ");
const SECTIONS = 13;

function flatText(sections) {
  let seed = 7;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const sentence = () => {
    const words = Array.from({ length: 8 + Math.floor(next() * 14) }, () => WORDS[Math.floor(next() * WORDS.length)]);
    return words.join(" ").replace(/^./, (c) => c.toUpperCase()) + ".";
  };
  let body = "";
  for (let s = 1; s <= sections; s++) {
    body += `<text:h text:style-name="Heading_20_1" text:outline-level="1">${s}. Section ${s}</text:h>\n`;
    for (let p = 0; p < (s === sections ? 4 : 9); p++) {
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

/** The path of the report as `ext` (pdf, docx or odt); `short` makes it one page. */
export function reportDocument(ext, { short = false } = {}) {
  const kept = join(tmpdir(), `quillfern-bench-report-${short ? 1 : 15}.${ext}`);
  if (existsSync(kept)) return kept;
  const folder = mkdtempSync(join(tmpdir(), "quillfern-report-"));
  try {
    writeFileSync(join(folder, "report.fodt"), flatText(short ? 1 : SECTIONS));
    const made = spawnSync(
      "libreoffice",
      [`-env:UserInstallation=file://${folder}/profile`, "--headless", "--convert-to", ext, "--outdir", folder,
        join(folder, "report.fodt")],
      { stdio: "ignore", timeout: 600_000 },
    );
    const out = join(folder, `report.${ext}`);
    if (made.error || !existsSync(out)) {
      throw new Error("LibreOffice could not make the report (apt-get install libreoffice-writer-nogui)");
    }
    if (ext === "pdf") {
      const pages = (readFileSync(out, "latin1").match(/\/Type\s*\/Page[^s]/g) ?? []).length;
      const want = short ? 1 : 15;
      if (pages !== want) throw new Error(`the report has ${pages} pages, not ${want}`);
    }
    renameSync(out, kept);
    return kept;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** The path of the 15-page report PDF. */
export const reportPdf = () => reportDocument("pdf");
