import type { MouseEvent } from "react";

import { Icon, IconButton } from "../components";
import { tildePath } from "../viewers/services/paths";
import type { DocumentRecord } from "../viewers/types";
import { viewerFor } from "../viewers/registry";
import type { GroupRecord } from "./session/sessionRecord";
import { DocRowMenu, MenuSlot } from "./MenuSlot";
import { viewerIcon } from "./viewerIcon";

export interface DocRowProps {
  doc: DocumentRecord;
  /** The focused pane shows it. */
  active: boolean;
  /** Another pane shows it. */
  beside: boolean;
  /** "L" or "R" while split and a pane shows it. */
  chip: "L" | "R" | null;
  changed: boolean;
  /** Show the folder: another open document has the same name. */
  showFolder: boolean;
  pinned: boolean;
  /** The group holding it, if any. */
  groupId: string | null;
  groups: readonly GroupRecord[];
  openCount: number;
  select: (path: string, beside: boolean) => void;
  popOut: (path: string) => void;
  closePaths: (paths: string[]) => void;
  closeOthers: (path: string) => void;
  pin: (path: string, on: boolean) => void;
  moveToGroup: (path: string, groupId: string | null) => void;
  removeFromGroup: (path: string) => void;
}

export function DocRow(p: DocRowProps) {
  const { doc } = p;
  const icon = viewerIcon(viewerFor(doc)?.icon);
  const rowClass = ["row", p.active ? "active" : p.beside ? "beside" : ""]
    .filter(Boolean)
    .join(" ");
  const onClick = (e: MouseEvent) => p.select(doc.path, e.altKey);

  const row = (
    <li className="doc-row">
      <button
        type="button"
        className={rowClass}
        aria-pressed={p.active}
        title={doc.path}
        onClick={onClick}
      >
        <Icon name={icon} />
        <span className="row-text">
          <span className="row-title">{doc.name}</span>
          {p.showFolder && (
            <span className="row-subtitle">{tildePath(doc.path)}</span>
          )}
        </span>
        {p.changed && (
          <span
            className="row-changed"
            role="img"
            aria-label="Changed on disk"
          />
        )}
        {p.chip && <span className="row-chip">{p.chip}</span>}
      </button>
      <IconButton
        label="Close"
        icon="close"
        iconSize={12}
        tip="left"
        className="doc-close"
        aria-label={`Close ${doc.name}`}
        onClick={() => p.closePaths([doc.path])}
      />
    </li>
  );
  return <MenuSlot trigger={row} menu={(trigger) => <DocRowMenu {...p} trigger={trigger} />} />;
}
