// Graphviz in a worker of its own, so that laying out a big graph never
// holds the window. Answers {id, svg} or {id, error}.
import { layoutGraph } from "./graphviz";
import type { GraphvizRequest, GraphvizAnswer } from "./graphviz";

self.onmessage = async (event: MessageEvent<GraphvizRequest>) => {
  const { id, text } = event.data;
  let answer: GraphvizAnswer;
  try {
    answer = { id, svg: await layoutGraph(text) };
  } catch (error) {
    answer = { id, error: error instanceof Error ? error.message : String(error) };
  }
  (self as unknown as Worker).postMessage(answer);
};
