// The Mermaid renderer, set up once: strict security, no HTML labels, and no
// error picture, so a failed rendering leaves nothing behind in the page.
import mermaid from "mermaid";

let ready = false;
let counter = 0;

/** Mermaid text to SVG text, or fails with Mermaid's own message. */
export async function renderMermaid(text: string): Promise<string> {
  if (!ready) {
    mermaid.initialize({
      startOnLoad: false,
      securityLevel: "strict",
      htmlLabels: false,
      flowchart: { htmlLabels: false },
      theme: "default",
      suppressErrorRendering: true,
    });
    ready = true;
  }
  const id = `quillfern-mermaid-${counter++}`;
  try {
    const { svg } = await mermaid.render(id, text);
    return svg;
  } finally {
    // Mermaid draws in scratch elements of the page; none may stay.
    for (const scratch of [id, `d${id}`, `i${id}`]) document.getElementById(scratch)?.remove();
  }
}
