import { useMemo, type CSSProperties } from "react";

import { CHUNK_LINES, pieceLines, splitChunks } from "./parse/chunks";
import { useProgressive } from "./progressive";
import "./PlainView.css";

/** Blocks put in at once, then per task, for a long text. */
const FIRST_BLOCKS = 2;
const BLOCKS_PER_TASK = 32;

/**
 * Text shown verbatim, never read as markup. A long text is cut into blocks
 * of whole lines that the web view lays out only when in sight; the code
 * element's text stays the whole text.
 */
export function PlainView({ text }: { text: string }) {
  const pieces = useMemo(() => splitChunks(text), [text]);
  const shown = useProgressive(pieces, pieces.length, FIRST_BLOCKS, BLOCKS_PER_TASK);
  return (
    <pre className="plain">
      <code>
        {pieces.length === 1
          ? text
          : pieces.slice(0, shown).map((piece, i) => (
              <span
                key={i}
                className="plain-block"
                style={
                  { "--block-lines": i < pieces.length - 1 ? CHUNK_LINES : pieceLines(piece) } as CSSProperties
                }
              >
                {piece}
              </span>
            ))}
      </code>
    </pre>
  );
}
