import { ChevronDown } from "lucide-react";
import { useState } from "react";

import { Icon } from "../../components";
import { typeCount } from "../startScreen/startTexts";
import type { FileTypeGroup } from "./fileTypes";
import { LARGE_GROUP, typeQuery, visibleTypes } from "./fileTypes";

/** One kind of file: its name, its types and which of them open here. */
export function TypeGroupRow({ group }: { group: FileTypeGroup }) {
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState("");
  const [showAll, setShowAll] = useState(false);
  const count = group.types.length;
  const large = count > LARGE_GROUP;
  const query = typeQuery(search);
  const chips = visibleTypes(group.types, search, showAll);

  return (
    <li className="defaults-group">
      <div className="defaults-row">
        <span className="defaults-name">{group.name}</span>
        {count === 1 ? (
          <span className="defaults-ext">.{group.types[0]!.ext}</span>
        ) : (
          <button
            type="button"
            className={open ? "flat defaults-more open" : "flat defaults-more"}
            aria-label={`${open ? "Hide" : "Show"} ${group.name} types`}
            aria-expanded={open}
            onClick={() => setOpen((o) => !o)}
          >
            {typeCount(count)}
            <Icon name={ChevronDown} />
          </button>
        )}
      </div>
      {open && count > 1 && (
        <div className="defaults-types">
          {large && (
            <input
              type="search"
              className="defaults-search"
              aria-label={`Search ${group.name} types`}
              placeholder={`Search ${count} types`}
              value={search}
              onChange={(e) => setSearch(e.target.value)}
            />
          )}
          <div className="defaults-chips">
            {chips.map((t) => (
              <span
                key={t.ext}
                className={t.ours ? "defaults-chip current" : "defaults-chip"}
                aria-current={t.ours ? "true" : undefined}
              >
                .{t.ext}
              </span>
            ))}
          </div>
          {query && chips.length === 0 && <p className="defaults-note">No type matches .{query}</p>}
          {!query && large && (
            <button type="button" className="flat defaults-show-all" onClick={() => setShowAll((s) => !s)}>
              {showAll ? "Show fewer" : `Show all ${count}`}
            </button>
          )}
        </div>
      )}
    </li>
  );
}
