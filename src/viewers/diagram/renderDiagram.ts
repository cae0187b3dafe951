// Every diagram route ends in SVG text, which becomes a picture of known
// size. The engines load the first time a diagram of their kind is drawn.
import { svgPicture } from "./svgPicture";
import type { DiagramImage } from "./svgPicture";

export type { DiagramImage };

const serialise = (root: Element) => new XMLSerializer().serializeToString(root);

async function svgText(text: string, ext: string): Promise<string> {
  switch (ext) {
    case "mmd":
    case "mermaid":
      return (await import("./mermaid")).renderMermaid(text);
    case "dot":
    case "gv":
      return (await import("./graphvizClient")).renderGraphviz(text);
    case "excalidraw":
      return serialise((await import("./draw/excalidraw")).drawExcalidraw(text));
    default:
      return serialise((await import("./draw/drawio")).drawDrawio(text));
  }
}

/** Draws the text as a diagram of the extension's kind. */
export async function renderDiagram(text: string, ext: string): Promise<DiagramImage> {
  const svg = await svgText(text, ext);
  return svgPicture(svg);
}
