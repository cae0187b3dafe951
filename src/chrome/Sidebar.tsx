import { Pin, Search } from "lucide-react";
import type { ReactNode } from "react";
import { useMemo, useState } from "react";

import { Icon } from "../components";
import { DRAG_REGION } from "../platform";
import type { DocumentRecord } from "../viewers/types";
import { DocRow } from "./DocRow";
import { GroupItem } from "./GroupItem";
import type { SettingsMenuProps } from "./SettingsMenu";
import { SettingsMenu } from "./SettingsMenu";
import type { Arrangement } from "./session/groups";
import {
  moveToGroup,
  pin,
  prune,
  ungroup,
  updateGroup,
} from "./session/groups";
import type { GroupRecord } from "./session/sessionRecord";
import { sharedNamePaths, sidebarSections } from "./session/sidebarSections";

export interface SidebarProps extends SettingsMenuProps {
  /** The sidebar toggle and the Commands button. */
  top: ReactNode;
  documents: readonly DocumentRecord[];
  focusedPath: string | null;
  /** What each pane shows, by pane index. */
  panePaths: readonly (string | null)[];
  changed: ReadonlySet<string>;
  pins: string[];
  groups: GroupRecord[];
  setPins: (pins: string[]) => void;
  setGroups: (groups: GroupRecord[]) => void;
  select: (path: string, beside: boolean) => void;
  closePaths: (paths: string[]) => void;
  popOut: (path: string) => void;
  /** The announcement card, when there is one. */
  announcement?: ReactNode;
}

export function Sidebar(p: SidebarProps) {
  const [filter, setFilter] = useState("");
  const [renaming, setRenaming] = useState<string | null>(null);
  const split = p.panePaths.length > 1;

  const sections = useMemo(
    () => sidebarSections(p.documents, p.pins, p.groups, filter),
    [p.documents, p.pins, p.groups, filter],
  );
  const shared = useMemo(() => sharedNamePaths(p.documents), [p.documents]);
  const groupOf = useMemo(() => {
    const map = new Map<string, string>();
    for (const g of p.groups) for (const path of g.paths) map.set(path, g.id);
    return map;
  }, [p.groups]);

  const arrange = (next: Arrangement) => {
    p.setPins(next.pins);
    p.setGroups(next.groups);
  };
  const current: Arrangement = { pins: p.pins, groups: p.groups };

  const row = (doc: DocumentRecord) => {
    const pane = p.panePaths.indexOf(doc.path);
    return (
      <DocRow
        key={doc.path}
        doc={doc}
        active={doc.path === p.focusedPath}
        beside={pane !== -1 && doc.path !== p.focusedPath}
        chip={split && pane !== -1 ? (pane === 0 ? "L" : "R") : null}
        changed={p.changed.has(doc.path)}
        showFolder={shared.has(doc.path)}
        pinned={p.pins.includes(doc.path)}
        groupId={groupOf.get(doc.path) ?? null}
        groups={p.groups}
        openCount={p.documents.length}
        select={p.select}
        popOut={p.popOut}
        closePaths={p.closePaths}
        closeOthers={(path) =>
          p.closePaths(
            p.documents.map((d) => d.path).filter((x) => x !== path),
          )
        }
        pin={(path, on) => arrange(pin(current, path, on))}
        moveToGroup={(path, id) => {
          const next = moveToGroup(current, path, id);
          arrange(next);
          if (next.created) setRenaming(next.created);
        }}
        removeFromGroup={(path) => p.setGroups(prune(p.groups, [path]))}
      />
    );
  };

  return (
    <aside className="sidebar sidebar-files">
      <div className="headerbar sidebar-top" {...{ [DRAG_REGION]: "" }}>
        {p.top}
      </div>
      {p.documents.length > 0 && (
        <div className="sidebar-filter">
          <Icon name={Search} size={14} />
          <input
            type="search"
            placeholder="Filter files"
            aria-label="Filter files"
            value={filter}
            onChange={(e) => setFilter(e.currentTarget.value)}
            onKeyDown={(e) => {
              if (e.key === "Escape") setFilter("");
            }}
          />
        </div>
      )}
      <nav>
        {sections.pinned.length > 0 && (
          <>
            <div className="section-label">
              <Icon name={Pin} size={12} /> Pinned
            </div>
            <ul>{sections.pinned.map(row)}</ul>
          </>
        )}
        {sections.groups.length > 0 && (
          <ul className="groups">
            {sections.groups.map(({ group, open, docs }) => (
              <GroupItem
                key={group.id}
                group={group}
                open={open}
                renaming={renaming === group.id}
                setRenaming={(on) => setRenaming(on ? group.id : null)}
                update={(fields) =>
                  p.setGroups(updateGroup(p.groups, group.id, fields))
                }
                ungroup={() => p.setGroups(ungroup(p.groups, group.id))}
                closeGroup={() => p.closePaths([...group.paths])}
              >
                {docs.map(row)}
              </GroupItem>
            ))}
          </ul>
        )}
        {sections.rest.length > 0 && (
          <>
            <div className="section-label">{sections.restLabel}</div>
            <ul>{sections.rest.map(row)}</ul>
          </>
        )}
        {sections.noMatch && (
          <p className="sidebar-empty">No open files match.</p>
        )}
      </nav>
      {p.announcement}
      <SettingsMenu
        openDefaultApps={p.openDefaultApps}
        openWhatsNew={p.openWhatsNew}
        telemetry={p.telemetry}
        setTelemetry={p.setTelemetry}
      />
    </aside>
  );
}
