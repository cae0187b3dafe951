import { DocumentHost } from "../docHost/DocumentHost";
import type { ViewerProps } from "../types";
import { RTF_RULES, buildRtfPages } from "./rtfBuilder";

export function RtfView(props: ViewerProps) {
  return <DocumentHost {...props} build={buildRtfPages} extraRules={RTF_RULES} />;
}
