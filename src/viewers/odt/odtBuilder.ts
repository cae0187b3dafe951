import { splitIntoBlocks } from "../docHost/pageBlocks";
import { nextTask } from "../services/nextTask";

export const ODT_RULES = `
.odt-desk { box-sizing: border-box; width: max-content; min-width: 100%; padding: 24px; }
.odt-page { box-sizing: border-box; color: black; box-shadow: var(--word-shadow); overflow-wrap: break-word; background: white; margin: 0 auto; display: flex; flex-direction: column; }
.odt-page > article { flex: 1; }
.odt-page > header:not(:empty) { margin-bottom: 1em; }
.odt-page > footer:not(:empty) { margin-top: 1em; }
.odt-page p { min-height: 1em; margin: 0; }
.odt-page ul, .odt-page ol { margin: 0; }
.odt-page table { border-collapse: collapse; }
.odt-page td { vertical-align: top; }
.odt-page img { max-width: 100%; }
.odt-page a { color: inherit; }
.odt-notes { margin-top: 2em; border-top: 1px solid #888; padding-top: 0.5em; font-size: 0.9em; }
`;

/** OpenDocument text: one page element with header, text and footer. */
export async function buildOdtPages(bytes: ArrayBuffer): Promise<Node[]> {
  const [{ readOdt }, { writeHtml, writeHtmlInSlices }] = await Promise.all([
    import("../../formats/odf/odtReader"),
    import("../../formats/odf/odfHtml"),
  ]);
  const odt = readOdt(new Uint8Array(bytes));
  const layout = odt.pageLayout;

  const page = document.createElement("section");
  page.className = "odt-page";
  page.style.width = layout.width ?? "21cm";
  page.style.minHeight = layout.height ?? "29.7cm";
  page.style.padding = [layout.marginTop, layout.marginRight, layout.marginBottom, layout.marginLeft]
    .map((m) => m ?? "2cm")
    .join(" ");

  const header = document.createElement("header");
  const article = document.createElement("article");
  const footer = document.createElement("footer");
  const base = odt.bodyStyles.baseCss();
  if (base) page.setAttribute("style", `${page.getAttribute("style") ?? ""};${base}`);
  if (odt.header?.length) header.append(writeHtml(odt.header, { styles: odt.pageStyles, picture: odt.picture }));
  if (odt.body?.length) {
    article.append(await writeHtmlInSlices(odt.body, { styles: odt.bodyStyles, picture: odt.picture }, nextTask));
    splitIntoBlocks(article);
  }
  if (odt.footer?.length) footer.append(writeHtml(odt.footer, { styles: odt.pageStyles, picture: odt.picture }));
  page.append(header, article, footer);

  const desk = document.createElement("div");
  desk.className = "odt-desk";
  desk.append(page);
  return [desk];
}
