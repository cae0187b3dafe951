// The sidebar's context menus. This module and its menu library are loaded
// on the first right-click (see MenuSlot), not at start.
import * as ContextMenu from "@radix-ui/react-context-menu";
import { Check, ChevronRight } from "lucide-react";
import type { ReactElement, ReactNode } from "react";

import { Icon } from "../components";
import { revealItemInDir, writeText } from "../platform";
import type { DocRowProps } from "./DocRow";
import { GROUP_COLORS, groupColorValue } from "./session/groups";
import type { GroupRecord } from "./session/sessionRecord";
import { revealLabel } from "./revealLabel";

const logFailure = (what: string) => (e: unknown) =>
  console.error(`${what} failed:`, e);

function Item(props: {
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

export type DocRowMenuProps = { trigger: ReactElement } & Pick<
  DocRowProps,
  | "doc"
  | "pinned"
  | "groupId"
  | "groups"
  | "openCount"
  | "select"
  | "popOut"
  | "closePaths"
  | "closeOthers"
  | "pin"
  | "moveToGroup"
  | "removeFromGroup"
>;

/** A document row with its menu. */
export function DocRowMenu(p: DocRowMenuProps) {
  const { doc } = p;
  const otherGroups = p.groups.filter((g) => g.id !== p.groupId);
  return (
    <ContextMenu.Root>
      <ContextMenu.Trigger asChild>{p.trigger}</ContextMenu.Trigger>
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

export interface GroupMenuProps {
  trigger: ReactElement;
  group: GroupRecord;
  rename: () => void;
  recolor: (color: string) => void;
  ungroup: () => void;
  closeGroup: () => void;
}

/** A group's heading with its menu. */
export function GroupMenu(p: GroupMenuProps) {
  return (
    <ContextMenu.Root>
      <ContextMenu.Trigger asChild>{p.trigger}</ContextMenu.Trigger>
      <ContextMenu.Portal>
        <ContextMenu.Content className="menu">
          <Item onSelect={p.rename}>Rename</Item>
          <ContextMenu.Sub>
            <ContextMenu.SubTrigger className="menu-item">
              Color
              <Icon name={ChevronRight} size={14} className="menu-more" />
            </ContextMenu.SubTrigger>
            <ContextMenu.Portal>
              <ContextMenu.SubContent className="menu">
                {GROUP_COLORS.map((c) => (
                  <Item key={c.id} onSelect={() => p.recolor(c.id)}>
                    <span className="group-dot" style={{ background: c.value }} />
                    {c.label}
                    {c.id === p.group.color && (
                      <span className="menu-more" role="img" aria-label="Current">
                        <Icon name={Check} size={14} />
                      </span>
                    )}
                  </Item>
                ))}
              </ContextMenu.SubContent>
            </ContextMenu.Portal>
          </ContextMenu.Sub>
          <ContextMenu.Separator className="menu-separator" />
          <Item onSelect={p.ungroup}>Ungroup</Item>
          <Item onSelect={p.closeGroup}>Close Group</Item>
        </ContextMenu.Content>
      </ContextMenu.Portal>
    </ContextMenu.Root>
  );
}
