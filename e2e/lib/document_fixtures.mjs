// Small PDF, PNG and Photoshop files written by the tests themselves, so no binary
// fixture lives in the repository.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { crc32, deflateSync } from "node:zlib";

import { initializeCanvas, writePsdBuffer } from "ag-psd";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

/** A TrueType font that the PDF can carry inside itself. */
export const EMBEDDED_FONT = join(repo, "node_modules/pdfjs-dist/standard_fonts/LiberationSans-Regular.ttf");

const escapeText = (s) => s.replace(/[\\()]/g, (c) => `\\${c}`);

/**
 * A PDF of letter-sized pages with one line of text each.
 * @param {object} options
 * @param {number} options.pages page count
 * @param {(i: number) => string} [options.text] the text of page i (from 0)
 * @param {boolean | string} [options.embedFont] page 1 uses an embedded TrueType font
 *   (this file when a path is given)
 * @param {{title: string, page?: number, children?: object[]}[]} [options.outline]
 *   entries; an entry without a page has no destination
 * @param {{page: number, rect: number[], toPage?: number, top?: number, uri?: string}[]} [options.links]
 * @returns {Buffer}
 */
export function makePdf({ pages, text = (i) => `Page ${i + 1}`, embedFont = false, outline = [], links = [] }) {
  const objects = [];
  const add = (body) => {
    objects.push(body);
    return objects.length;
  };
  const reserve = () => add(null);
  const ref = (n) => `${n} 0 R`;

  const catalog = reserve();
  const pagesRoot = reserve();
  const helvetica = add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  let embedded = null;
  if (embedFont) {
    const data = readFileSync(embedFont === true ? EMBEDDED_FONT : embedFont);
    const file = add({ dict: `/Length1 ${data.length}`, data });
    const descriptor = add(
      `<< /Type /FontDescriptor /FontName /QuillfernSans /Flags 32 /FontBBox [-544 -303 1302 980] ` +
        `/ItalicAngle 0 /Ascent 905 /Descent -212 /CapHeight 716 /StemV 80 /FontFile2 ${ref(file)} >>`,
    );
    const widths = Array.from({ length: 95 }, () => 556).join(" ");
    embedded = add(
      `<< /Type /Font /Subtype /TrueType /BaseFont /QuillfernSans /FirstChar 32 /LastChar 126 ` +
        `/Widths [${widths}] /Encoding /WinAnsiEncoding /FontDescriptor ${ref(descriptor)} >>`,
    );
  }
  const pageIds = Array.from({ length: pages }, () => reserve());
  pageIds.forEach((id, i) => {
    const font = embedded && i === 0 ? "/F2" : "/F1";
    const content = `BT ${font} 24 Tf 72 700 Td (${escapeText(text(i))}) Tj ET\nBT /F1 12 Tf 72 380 Td (Middle of page ${i + 1}) Tj ET`;
    const stream = add({ dict: "", data: Buffer.from(content, "latin1") });
    const annots = links
      .filter((l) => l.page === i)
      .map((l) => {
        const action = l.uri
          ? `/A << /S /URI /URI (${escapeText(l.uri)}) >>`
          : `/Dest [${ref(pageIds[l.toPage])} /XYZ 0 ${l.top ?? 792} 0]`;
        return ref(add(`<< /Type /Annot /Subtype /Link /Rect [${l.rect.join(" ")}] /Border [0 0 0] ${action} >>`));
      });
    const fonts = `/F1 ${ref(helvetica)}${embedded ? ` /F2 ${ref(embedded)}` : ""}`;
    objects[id - 1] =
      `<< /Type /Page /Parent ${ref(pagesRoot)} /MediaBox [0 0 612 792] /Resources << /Font << ${fonts} >> >> ` +
      `/Contents ${ref(stream)}${annots.length ? ` /Annots [${annots.join(" ")}]` : ""} >>`;
  });
  objects[pagesRoot - 1] = `<< /Type /Pages /Kids [${pageIds.map(ref).join(" ")}] /Count ${pages} >>`;

  let outlines = null;
  if (outline.length) {
    outlines = reserve();
    const items = (list, parent) => {
      const ids = list.map(() => reserve());
      list.forEach((entry, k) => {
        const kids = entry.children?.length ? items(entry.children, ids[k]) : null;
        const parts = [`/Title (${escapeText(entry.title)})`, `/Parent ${ref(parent)}`];
        if (k > 0) parts.push(`/Prev ${ref(ids[k - 1])}`);
        if (k < ids.length - 1) parts.push(`/Next ${ref(ids[k + 1])}`);
        if (entry.page !== undefined) parts.push(`/Dest [${ref(pageIds[entry.page])} /Fit]`);
        if (kids) parts.push(`/First ${ref(kids[0])} /Last ${ref(kids.at(-1))} /Count ${kids.length}`);
        objects[ids[k] - 1] = `<< ${parts.join(" ")} >>`;
      });
      return ids;
    };
    const top = items(outline, outlines);
    objects[outlines - 1] = `<< /Type /Outlines /First ${ref(top[0])} /Last ${ref(top.at(-1))} /Count ${top.length} >>`;
  }
  objects[catalog - 1] =
    `<< /Type /Catalog /Pages ${ref(pagesRoot)}${outlines ? ` /Outlines ${ref(outlines)} /PageMode /UseOutlines` : ""} >>`;

  const chunks = [Buffer.from("%PDF-1.7\n%\xe2\xe3\xcf\xd3\n", "latin1")];
  let length = chunks[0].length;
  const offsets = [];
  objects.forEach((body, i) => {
    offsets.push(length);
    const parts =
      typeof body === "string"
        ? [Buffer.from(`${i + 1} 0 obj\n${body}\nendobj\n`, "latin1")]
        : [
            Buffer.from(`${i + 1} 0 obj\n<< /Length ${body.data.length} ${body.dict} >>\nstream\n`, "latin1"),
            body.data,
            Buffer.from("\nendstream\nendobj\n", "latin1"),
          ];
    for (const p of parts) {
      chunks.push(p);
      length += p.length;
    }
  });
  const xref = [`xref\n0 ${objects.length + 1}\n`, "0000000000 65535 f \n"];
  for (const o of offsets) xref.push(`${String(o).padStart(10, "0")} 00000 n \n`);
  xref.push(`trailer\n<< /Size ${objects.length + 1} /Root ${ref(catalog)} >>\nstartxref\n${length}\n%%EOF\n`);
  chunks.push(Buffer.from(xref.join(""), "latin1"));
  return Buffer.concat(chunks);
}

/** Encrypts `input` into `output` with a user password (qpdf). */
export function lockPdf(input, output, password = "secret") {
  execFileSync("qpdf", ["--encrypt", password, `${password}-owner`, "256", "--", input, output]);
}

/** A w x h RGBA PNG filled with one colour. */
export function makePng(w, h, [r, g, b, a] = [200, 40, 40, 255]) {
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, "latin1");
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(w, 0);
  header.writeUInt32BE(h, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const row = Buffer.alloc(1 + 4 * w);
  for (let x = 0; x < w; x++) row.set([r, g, b, a], 1 + 4 * x);
  const raw = Buffer.concat(Array.from({ length: h }, () => row));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(raw)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

/** A w x h Photoshop file with one flattened picture of one colour. */
export function makePsd(w, h, [r, g, b] = [30, 120, 200]) {
  // The reader makes pixel buffers through a canvas; plain arrays do here.
  initializeCanvas(
    () => {
      throw new Error("no canvas in the test runner");
    },
    (width, height) => ({ width, height, data: new Uint8ClampedArray(width * height * 4) }),
  );
  const data = new Uint8ClampedArray(w * h * 4);
  for (let i = 0; i < w * h; i++) data.set([r, g, b, 255], i * 4);
  return writePsdBuffer({ width: w, height: h, imageData: { width: w, height: h, data } });
}

/** A Photoshop file saved without its flattened picture (no image data). */
export function makeLayeredOnlyPsd() {
  const header = Buffer.alloc(26);
  header.write("8BPS", 0, "latin1");
  header.writeUInt16BE(1, 4);
  header.writeUInt16BE(3, 12);
  header.writeUInt32BE(10, 14);
  header.writeUInt32BE(10, 18);
  header.writeUInt16BE(8, 22);
  header.writeUInt16BE(3, 24);
  return Buffer.concat([header, Buffer.alloc(12)]);
}

/** A mono PCM WAV file around the given sample bytes. */
export function makeWav(data, { rate = 8000, bits = 16 } = {}) {
  const bytesPerSample = bits / 8;
  const header = Buffer.alloc(44);
  header.write("RIFF", 0);
  header.writeUInt32LE(36 + data.length, 4);
  header.write("WAVEfmt ", 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20); // PCM
  header.writeUInt16LE(1, 22); // mono
  header.writeUInt32LE(rate, 24);
  header.writeUInt32LE(rate * bytesPerSample, 28);
  header.writeUInt16LE(bytesPerSample, 32);
  header.writeUInt16LE(bits, 34);
  header.write("data", 36);
  header.writeUInt32LE(data.length, 40);
  return Buffer.concat([header, data]);
}
