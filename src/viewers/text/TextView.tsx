import { countLabel } from "../services/countLabel";
import { useStatistics } from "../services/contexts";
import { useTextLoader } from "../services/loaders";
import { useTextCounts } from "../services/useTextCounts";
import { LoadStateView } from "../services/ViewerMessages";
import type { ViewerProps } from "../types";
import { PlainView } from "./PlainView";

export function TextView({ doc }: ViewerProps) {
  const load = useTextLoader(doc);
  const counts = useTextCounts(load.state === "ready" ? load.value : null);
  useStatistics(
    doc,
    counts
      ? [countLabel(counts.words, "word"), countLabel(counts.lines, "line")]
      : [],
  );
  return (
    <LoadStateView state={load} render={(text) => <PlainView text={text} />} />
  );
}
