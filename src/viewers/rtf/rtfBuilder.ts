import { splitIntoBlocks } from "../docHost/pageBlocks";

export const RTF_RULES = `
.rtf-desk { box-sizing: border-box; width: max-content; min-width: 100%; padding: 24px; }
.rtf-page { box-sizing: border-box; color: black; width: 21cm; min-height: 29.7cm; box-shadow: var(--word-shadow); overflow-wrap: break-word; background: white; margin: 0 auto; padding: 2.5cm; }
.rtf-page p { min-height: 1em; margin: 0; }
.rtf-page img, .rtf-page svg { max-width: 100%; }
.rtf-page a { color: inherit; }
`;

/** Rich Text pages: the renderer's elements in one page. */
export async function buildRtfPages(bytes: ArrayBuffer): Promise<Node[]> {
  const { RTFJS, WMFJS, EMFJS } = await import("rtf.js");
  RTFJS.loggingEnabled(false);
  WMFJS.loggingEnabled(false);
  EMFJS.loggingEnabled(false);
  const rendered = await new RTFJS.Document(bytes, {}).render();
  const page = document.createElement("section");
  page.className = "rtf-page";
  page.append(...rendered);
  splitIntoBlocks(page);
  const desk = document.createElement("div");
  desk.className = "rtf-desk";
  desk.append(page);
  return [desk];
}
