import { useState } from "react";

import { ViewChoice } from "../code/ViewChoice";
import { ContentsMenu, type Outline } from "../services/ContentsMenu";
import { countLabel } from "../services/countLabel";
import { useStatistics } from "../services/contexts";
import { useTextLoader } from "../services/loaders";
import { useTextCounts } from "../services/useTextCounts";
import { LoadStateView } from "../services/ViewerMessages";
import { ViewerToolbar } from "../services/ViewerToolbar";
import { useViewState } from "../services/viewState";
import { PlainView } from "../text/PlainView";
import type { ViewerProps } from "../types";
import { RenderedMarkdown } from "./RenderedMarkdown";

type Mode = "preview" | "source";

export function MarkdownView({ doc, onOpenPath }: ViewerProps) {
  const load = useTextLoader(doc);
  const counts = useTextCounts(load.state === "ready" ? load.value : null);
  useStatistics(doc, counts ? [countLabel(counts.words, "word")] : []);
  const [source, setSource] = useViewState(doc, "source", false);
  const [outline, setOutline] = useState<Outline<string> | null>(null);

  return (
    <>
      <ViewerToolbar>
        {outline && !source && <ContentsMenu outline={outline} />}
        <ViewChoice<Mode>
          label="View"
          value={source ? "source" : "preview"}
          onChange={(mode) => setSource(mode === "source")}
          choices={[
            { id: "preview", label: "Preview" },
            { id: "source", label: "Source" },
          ]}
        />
      </ViewerToolbar>
      <LoadStateView
        state={load}
        render={(text) =>
          source ? (
            <PlainView text={text} />
          ) : (
            <RenderedMarkdown text={text} path={doc.path} onOpenPath={onOpenPath} onOutline={setOutline} />
          )
        }
      />
    </>
  );
}
