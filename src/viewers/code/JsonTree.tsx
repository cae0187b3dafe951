import { ChevronRight } from "lucide-react";
import { useState } from "react";

import { Icon } from "../../components";
import {
  CHILDREN_STEP,
  isBranch,
  moreLabel,
  sizeLabel,
  type JsonBranch,
  type JsonNode,
} from "./parse/jsonTree";

interface NodeProps {
  node: JsonNode;
  /** Null for the root; an array index or a JSON key otherwise. */
  name: string | null;
  index: boolean;
  depth: number;
}

/** A foldable view of a parsed JSON value. */
export function JsonTree({ root }: { root: JsonNode }) {
  return (
    <div className="json-tree">
      <JsonNodeView node={root} name={null} index={false} depth={0} />
    </div>
  );
}

function NamePart({ name, index }: { name: string | null; index: boolean }) {
  if (name === null) return null;
  return (
    <>
      <span className={index ? "json-index" : "json-key"}>{name}</span>
      <span className="json-punct">: </span>
    </>
  );
}

function JsonNodeView(props: NodeProps) {
  if (!isBranch(props.node)) {
    return (
      <div className="json-row">
        <span className="json-caret-space" />
        <NamePart name={props.name} index={props.index} />
        <span className={`json-${props.node.kind}`}>{props.node.text}</span>
      </div>
    );
  }
  return <JsonBranchView {...props} node={props.node} />;
}

function JsonBranchView({ node, name, index, depth }: NodeProps & { node: JsonBranch }) {
  const [open, setOpen] = useState(depth <= 1);
  const [shown, setShown] = useState(CHILDREN_STEP);
  const children = node.children();
  const empty = children.length === 0;
  const [opening, closing] = node.kind === "array" ? ["[", "]"] : ["{", "}"];
  const more = moreLabel(children.length, shown);
  return (
    <>
      <div
        className={`json-row json-header${empty ? "" : " foldable"}`}
        onClick={empty ? undefined : () => setOpen((o) => !o)}
      >
        <button
          type="button"
          className="json-caret flat"
          aria-label={open ? "Fold" : "Unfold"}
          aria-expanded={empty ? undefined : open}
          disabled={empty}
        >
          <Icon name={ChevronRight} size={14} className={open && !empty ? "open" : undefined} />
        </button>
        <NamePart name={name} index={index} />
        <span className="json-punct">
          {opening}
          {empty ? closing : open ? "" : `…${closing}`}
        </span>
        {!empty && <span className="json-size">{sizeLabel(node)}</span>}
      </div>
      {open && !empty && (
        <>
          <div className="json-children">
            {children.slice(0, shown).map((child) => (
              <JsonNodeView
                key={child.name}
                node={child.node}
                name={child.name}
                index={node.kind === "array"}
                depth={depth + 1}
              />
            ))}
            {more && (
              <div className="json-row">
                <span className="json-caret-space" />
                <button type="button" className="json-more flat" onClick={() => setShown((n) => n + CHILDREN_STEP)}>
                  {more}
                </button>
              </div>
            )}
          </div>
          <div className="json-row">
            <span className="json-caret-space" />
            <span className="json-punct">{closing}</span>
          </div>
        </>
      )}
    </>
  );
}
