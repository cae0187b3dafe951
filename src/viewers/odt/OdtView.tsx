import { DocumentHost } from "../docHost/DocumentHost";
import type { ViewerProps } from "../types";
import { ODT_RULES, buildOdtPages } from "./odtBuilder";

export function OdtView(props: ViewerProps) {
  return <DocumentHost {...props} build={buildOdtPages} extraRules={ODT_RULES} />;
}
