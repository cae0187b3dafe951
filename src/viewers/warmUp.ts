// What the first document of a kind would otherwise pay for between its
// frames, made once the window has started and sits idle: the viewer modules
// of the common kinds, the PDF engine with its first-use parts, and the faces
// that documents ask for. One step at a time, each with a pause after it.
import { warmUpViewer } from "./registry";

/** Common kinds first; the others load on their first document. */
export const WARM_VIEWERS = [
  "pdf",
  "word",
  "odt",
  "sheet",
  "text",
  "markdown",
  "code",
  "image",
  "ebook",
  "font",
  "archive",
  "data",
  "rtf",
] as const;

/** After the first render, so start-up is not slowed. */
export const WARM_START_MS = 1500;
const PAUSE_MS = 60;

/** Font stacks that documents and viewers use and the interface does not. */
const FACES = [
  '"Times New Roman", Times, serif',
  "serif",
  "sans-serif",
  "monospace",
  '"Liberation Serif", serif',
  '"Liberation Sans", sans-serif',
  'Calibri, Carlito, sans-serif',
  'Cambria, Caladea, serif',
];

const pause = () => new Promise<void>((resolve) => setTimeout(resolve, PAUSE_MS));

/** Lays out a line in each face out of view, so each is loaded once now. */
export function warmFaces(doc: Document = document): void {
  const box = doc.createElement("div");
  box.setAttribute("aria-hidden", "true");
  box.style.cssText = "position:fixed;left:-10000px;top:0;visibility:hidden;white-space:nowrap;contain:strict;width:1px;height:1px";
  for (const face of FACES) {
    for (const weight of ["400", "700"]) {
      const line = doc.createElement("span");
      line.style.font = `${weight} 13px ${face}`;
      line.textContent = "Aa Bb 0123 ,.;";
      box.append(line);
    }
  }
  doc.body.append(box);
  box.getBoundingClientRect();
  box.remove();
}

/** Runs the warming steps; `step` is given each viewer id in turn. */
export async function warmUp(step: (id: string) => Promise<void> = warmUpViewer): Promise<void> {
  warmFaces();
  await pause();
  for (const id of WARM_VIEWERS) {
    await step(id);
    await pause();
  }
}

/** Starts the warming once the window has had time to settle. */
export function warmUpLater(): void {
  setTimeout(() => void warmUp().catch(() => {}), WARM_START_MS);
}
