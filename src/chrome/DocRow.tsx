import * as ContextMenu from "@radix-ui/react-context-menu";
import { ChevronRight } from "lucide-react";
import type { MouseEvent, ReactNode } from "react";

import { Icon, IconButton } from "../components";
import { revealItemInDir, writeText } from "../platform";
import { tildePath } from "../viewers/services/paths";
import type { DocumentRecord } from "../viewers/types";
import { viewerFor } from "../viewers/registry";
import { groupColorValue } from "./session/groups";
import type { GroupRecord } from "./session/sessionRecord";
import { revealLabel } from "./revealLabel";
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

const logFailure = (what: string) => (e: unknown) =>
  console.error(`${what} failed:`, e);

export function DocRow(p: DocRowProps) {
  const { doc } = p;
  const icon = viewerIcon(viewerFor(doc)?.icon);
  const otherGroups = p.groups.filter((g) => g.id !== p.groupId);
  const rowClass = ["row", p.active ? "active" : p.beside ? "beside" : ""]
    .filter(Boolean)
    .join(" ");
  const onClick = (e: MouseEvent) => p.select(doc.path, e.altKey);

  return (
    <ContextMenu.Root>
      <ContextMenu.Trigger asChild>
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
      </ContextMenu.Trigger>
      <ContextMenu.Portal>
        <ContextMenu.Content className="menu">
          <Item onSelect={() => p.select(doc.path, true)}>Open Beside</Item>
          <Item onSelect={() => p.popOut(doc.path)}>Pop Out</Item>
          <ContextMenu.Separator className="menu-separator" />
          <Item onSelect={() => p.pin(doc.path, !p.pinned)}>
            {p.pinned ? "Unpin" : "Pin"}
          </Item>
          <Item onSelect={() => p.moveToGroup(doc.path, null)}>
            Add to New Group
          </Item>
          {otherGroups.length > 0 && (
            <ContextMenu.Sub>
              <ContextMenu.SubTrigger className="menu-item">
                Move to Group
                <Icon name={ChevronRight} size={14} className="menu-more" />
              </ContextMenu.SubTrigger>
              <ContextMenu.Portal>
                <ContextMenu.SubContent className="menu">
                  {otherGroups.map((g) => (
                    <Item key={g.id} onSelect={() => p.moveToGroup(doc.path, g.id)}>
                      <span
                        className="group-dot"
                        style={{ background: groupColorValue(g.color) }}
                      />
                      {g.name}
                    </Item>
                  ))}
                </ContextMenu.SubContent>
              </ContextMenu.Portal>
            </ContextMenu.Sub>
          )}
          {p.groupId !== null && (
            <Item onSelect={() => p.removeFromGroup(doc.path)}>
              Remove from Group
            </Item>
          )}
          <ContextMenu.Separator className="menu-separator" />
          <Item
            onSelect={() =>
              revealItemInDir(doc.path).catch(logFailure("Reveal"))
            }
          >
            {revealLabel}
          </Item>
          <Item
            onSelect={() => writeText(doc.path).catch(logFailure("Copy"))}
          >
            Copy Path
          </Item>
          <ContextMenu.Separator className="menu-separator" />
          <Item onSelect={() => p.closePaths([doc.path])}>Close</Item>
          <Item disabled={p.openCount < 2} onSelect={() => p.closeOthers(doc.path)}>
            Close Others
          </Item>
        </ContextMenu.Content>
      </ContextMenu.Portal>
    </ContextMenu.Root>
  );
}

export function Item(props: {
  children: ReactNode;
  disabled?: boolean;
  onSelect: () => void;
}) {
  return (
    <ContextMenu.Item
      className="menu-item"
      disabled={props.disabled}
      onSelect={props.onSelect}
    >
      {props.children}
    </ContextMenu.Item>
  );
}
