import { Icon } from "../../components";
import { openPath, revealItemInDir } from "../../platform";
import { isMac } from "../../settings/flags";
import type { ViewerProps } from "../types";

const logged = (what: string) => (e: unknown) => console.error(`${what}:`, e);

/** What a pane shows for a document that no viewer claims. */
export function UnknownKindPage({ doc }: ViewerProps) {
  const what = doc.ext
    ? `Quillfern does not know how to show .${doc.ext} files yet.`
    : "Quillfern does not know how to show this kind of file yet.";
  return (
    <div className="status-page unknown-kind">
      <Icon name="document" size={96} className="status-icon" />
      <h2>Can't show this yet</h2>
      <p>{what}</p>
      <div role="group">
        <button type="button" onClick={() => openPath(doc.path).catch(logged("open"))}>
          Open in default app
        </button>
        <button type="button" onClick={() => revealItemInDir(doc.path).catch(logged("reveal"))}>
          {isMac ? "Show in Finder" : "Show in folder"}
        </button>
      </div>
    </div>
  );
}
