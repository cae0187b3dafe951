// Turns SVG text from any of the diagram routes into a picture of known size.

export interface DiagramImage {
  /** "data:image/svg+xml;base64,…" */
  url: string;
  width: number;
  height: number;
}

const SVG_NS = "http://www.w3.org/2000/svg";
export const EMPTY = "The diagram came out empty.";

/** The drawing's size in user units: the view box, else width and height, else 800 × 600. */
export function svgSize(root: Element): { width: number; height: number } {
  const parts = (root.getAttribute("viewBox") ?? "").split(/[\s,]+/).filter((p) => p !== "");
  const [width, height] =
    parts.length === 4
      ? [Number(parts[2]), Number(parts[3])]
      : [parseFloat(root.getAttribute("width") ?? ""), parseFloat(root.getAttribute("height") ?? "")];
  return width > 0 && height > 0 ? { width, height } : { width: 800, height: 600 };
}

function base64(bytes: Uint8Array): string {
  const chunks: string[] = [];
  for (let i = 0; i < bytes.length; i += 0x8000) {
    chunks.push(String.fromCharCode(...bytes.subarray(i, i + 0x8000)));
  }
  return btoa(chunks.join(""));
}

const DATA_URL = "data:image/svg+xml;base64,";

/** The data URL of SVG text; a big text is encoded by the web view away from the window's thread. */
export function dataUrl(text: string): Promise<string> {
  if (text.length < 256 * 1024 || typeof FileReader === "undefined") {
    return Promise.resolve(DATA_URL + base64(new TextEncoder().encode(text)));
  }
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const url = String(reader.result);
      resolve(DATA_URL + url.slice(url.indexOf(",") + 1));
    };
    reader.onerror = () => reject(reader.error ?? new Error("The diagram could not be encoded."));
    reader.readAsDataURL(new Blob([text], { type: "image/svg+xml" }));
  });
}

function parseSvg(svg: string): Element {
  const doc = new DOMParser().parseFromString(svg, "image/svg+xml");
  const root = doc.documentElement;
  if (!root || doc.getElementsByTagName("parsererror").length > 0 || root.localName !== "svg") {
    throw new Error(EMPTY);
  }
  return root;
}

/** Gives the window a turn before the next big step. */
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** Sizes the SVG's root and answers it as a data URL for a picture element. */
export async function svgPicture(svg: string): Promise<DiagramImage> {
  let root = parseSvg(svg);
  // Without its namespace declaration the picture would not draw at all.
  if (root.namespaceURI !== SVG_NS) root = parseSvg(svg.replace(/<svg\b/, `<svg xmlns="${SVG_NS}"`));
  const { width, height } = svgSize(root);
  root.setAttribute("width", String(width));
  root.setAttribute("height", String(height));
  root.removeAttribute("style");
  if (svg.length > 256 * 1024) await nextTask();
  const text = new XMLSerializer().serializeToString(root);
  return { url: await dataUrl(text), width, height };
}
