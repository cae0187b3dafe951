import { ChevronDown, ChevronRight } from "lucide-react";
import type { CSSProperties, ReactNode } from "react";
import { useEffect, useRef } from "react";

import { Icon } from "../components";
import { groupColorValue, renamedTo } from "./session/groups";
import type { GroupRecord } from "./session/sessionRecord";
import { GroupMenu, MenuSlot } from "./MenuSlot";

export interface GroupItemProps {
  group: GroupRecord;
  open: boolean;
  renaming: boolean;
  setRenaming: (on: boolean) => void;
  update: (fields: Partial<Pick<GroupRecord, "name" | "color" | "folded">>) => void;
  ungroup: () => void;
  closeGroup: () => void;
  /** The member rows, already filtered. */
  children: ReactNode;
}

export function GroupItem(p: GroupItemProps) {
  const { group } = p;
  const Chevron = p.open ? ChevronDown : ChevronRight;
  const dot = <span className="group-dot" />;
  const style = { "--group": groupColorValue(group.color) } as CSSProperties;

  return (
    <li className="group" style={style}>
      {p.renaming ? (
        <div className="row group-head">
          <Icon name={Chevron} size={14} />
          {dot}
          <RenameField
            name={group.name}
            done={(name) => {
              if (name !== null) p.update({ name: renamedTo(group.name, name) });
              p.setRenaming(false);
            }}
          />
        </div>
      ) : (
        <MenuSlot
          trigger={
            <button
              type="button"
              className="row group-head"
              aria-expanded={p.open}
              onClick={() => p.update({ folded: !group.folded })}
              onDoubleClick={() => p.setRenaming(true)}
            >
              <Icon name={Chevron} size={14} />
              {dot}
              <span className="row-title">{group.name}</span>
              <span className="group-count">{group.paths.length}</span>
            </button>
          }
          menu={(trigger) => (
            <GroupMenu
              trigger={trigger}
              group={group}
              rename={() => p.setRenaming(true)}
              recolor={(color) => p.update({ color })}
              ungroup={p.ungroup}
              closeGroup={p.closeGroup}
            />
          )}
        />
      )}
      {p.open && <ul className="group-files">{p.children}</ul>}
    </li>
  );
}

/** Name field: blur commits, Enter blurs, Escape cancels (done(null)). */
function RenameField(props: { name: string; done: (name: string | null) => void }) {
  const ref = useRef<HTMLInputElement>(null);
  const cancelled = useRef(false);
  useEffect(() => {
    ref.current?.focus();
    ref.current?.select();
  }, []);
  return (
    <input
      ref={ref}
      className="group-name-input"
      aria-label="Group name"
      defaultValue={props.name}
      onBlur={(e) => props.done(cancelled.current ? null : e.currentTarget.value)}
      onKeyDown={(e) => {
        if (e.key === "Enter") e.currentTarget.blur();
        if (e.key === "Escape") {
          e.preventDefault();
          cancelled.current = true;
          e.currentTarget.blur();
        }
      }}
    />
  );
}
