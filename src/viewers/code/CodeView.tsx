import { WrapText } from "lucide-react";
import { useEffect, useMemo } from "react";

import { IconButton } from "../../components";
import { languageForExtension, prepareColours, useScheme } from "../../highlight";
import { countLabel } from "../services/countLabel";
import { useStatistics } from "../services/contexts";
import { useTextLoader } from "../services/loaders";
import { useTextCounts } from "../services/useTextCounts";
import { LoadStateView } from "../services/ViewerMessages";
import { ViewerToolbar } from "../services/ViewerToolbar";
import { useViewState } from "../services/viewState";
import type { DocumentRecord, ViewerProps } from "../types";
import { CodeLines } from "./CodeLines";
import { JsonTree } from "./JsonTree";
import { parseJsonTree } from "./parse/jsonTree";
import { splitLines } from "./parse/splitLines";
import { ViewChoice } from "./ViewChoice";
import "./CodeView.css";

type JsonView = "tree" | "text";

export function CodeView({ doc }: ViewerProps) {
  const load = useTextLoader(doc);
  // The grammar loads while the text does.
  const language = languageForExtension(doc.ext);
  const scheme = useScheme();
  useEffect(() => {
    if (language) prepareColours(language, scheme);
  }, [language, scheme]);
  const counts = useTextCounts(load.state === "ready" ? load.value : null);
  useStatistics(doc, counts ? [countLabel(counts.lines, "line")] : []);
  return <LoadStateView state={load} render={(text) => <CodeDocument doc={doc} text={text} />} />;
}

function CodeDocument({ doc, text }: { doc: DocumentRecord; text: string }) {
  const [wrap, setWrap] = useViewState(doc, "wrap", false);
  const [jsonView, setJsonView] = useViewState<JsonView>(doc, "json-view", "tree");
  const isJson = doc.ext === "json";
  const parsed = useMemo(() => (isJson ? parseJsonTree(text) : null), [isJson, text]);
  const lines = useMemo(() => splitLines(text), [text]);
  const tree = parsed?.ok && jsonView === "tree" ? parsed.root : null;

  return (
    <>
      <ViewerToolbar>
        {parsed && (
          <ViewChoice<JsonView>
            label="View"
            value={tree ? "tree" : "text"}
            onChange={setJsonView}
            choices={[
              {
                id: "tree",
                label: "Tree",
                disabled: !parsed.ok,
                tip: parsed.ok ? undefined : `Not valid JSON: ${parsed.message}`,
              },
              { id: "text", label: "Text" },
            ]}
          />
        )}
        {!tree && (
          <IconButton
            label={wrap ? "Don't wrap lines" : "Wrap lines"}
            aria-label="Wrap lines"
            aria-pressed={wrap}
            icon={WrapText}
            onClick={() => setWrap((w) => !w)}
          />
        )}
      </ViewerToolbar>
      {tree ? (
        <JsonTree root={tree} />
      ) : (
        <CodeLines
          lines={lines}
          length={text.length}
          language={languageForExtension(doc.ext)}
          wrap={wrap}
        />
      )}
    </>
  );
}
