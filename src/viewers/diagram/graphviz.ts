// Graphviz (WebAssembly, carried inside the interface's own script) turns
// DOT text into SVG text.
import { instance } from "@viz-js/viz";

export interface GraphvizRequest {
  id: number;
  text: string;
}
export type GraphvizAnswer = { id: number; svg: string } | { id: number; error: string };

let engine: ReturnType<typeof instance> | null = null;

/** DOT to SVG, or fails with Graphviz's own error messages. */
export async function layoutGraph(text: string): Promise<string> {
  engine ??= instance();
  const result = (await engine).render(text, { format: "svg" });
  if (result.status !== "success") {
    const messages = result.errors.map((e) => e.message.trim()).filter((m) => m !== "");
    throw new Error(messages.length > 0 ? messages.join(" ") : "Graphviz could not draw this graph.");
  }
  return result.output;
}
