import { DocumentHost } from "../docHost/DocumentHost";
import type { ViewerProps } from "../types";
import { buildWordPages } from "./wordBuilder";

export function WordView(props: ViewerProps) {
  return <DocumentHost {...props} build={buildWordPages} />;
}
