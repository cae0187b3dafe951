import { memo, useMemo, type CSSProperties, type ReactNode } from "react";

import { ChunkCutter, pieceLines } from "./parse/chunks";
import { useProgressiveFrames } from "./progressive";
import "./PlainView.css";

/**
 * Lines and characters per block. The web view lays out a whole block once
 * it comes near the screen, at about a tenth of a millisecond per line, so
 * blocks are kept small enough for a frame.
 */
const BLOCK_LINES = 100;
const BLOCK_CHARS = 12_000;
/**
 * Blocks per group. Groups out of sight are skipped whole, so putting in
 * more blocks lays out a few dozen groups rather than thousands of blocks.
 */
const GROUP_BLOCKS = 40;
/**
 * Blocks put in at once, then per frame, for a long text. The web view
 * spends about a tenth of a microsecond per character on text it is given,
 * even out of sight, in the frame that follows. One block fills a screen;
 * the frame that first shows a document already holds the window longest.
 */
const FIRST_BLOCKS = 1;
const BLOCKS_PER_FRAME = GROUP_BLOCKS;

/**
 * Text shown verbatim, never read as markup. A long text is cut into blocks
 * of whole lines, in groups, that the web view lays out only when in sight;
 * the code element's text stays the whole text.
 */
export function PlainView({ text }: { text: string }) {
  // Blocks are cut as they go in: scanning a 40 MB text whole would hold
  // the frame that shows its first screen.
  const cutter = useMemo(() => new ChunkCutter(text, BLOCK_LINES, BLOCK_CHARS), [text]);
  // Lines of each block, counted once when the block first goes in.
  const lines = useMemo(() => [] as number[], [cutter]);
  cutter.cutTo(FIRST_BLOCKS);
  const total = cutter.done ? cutter.pieces.length : Number.MAX_SAFE_INTEGER;
  const wanted = useProgressiveFrames(cutter, total, FIRST_BLOCKS, BLOCKS_PER_FRAME);
  const pieces = cutter.cutTo(wanted);
  const shown = Math.min(wanted, pieces.length);
  const groups: number[] = [];
  for (let from = 0; from < shown; from += GROUP_BLOCKS) groups.push(from);
  return (
    <pre className="plain">
      <code>
        {cutter.done && pieces.length === 1
          ? text
          : groups.map((from) => (
              <BlockGroup
                key={from}
                pieces={pieces}
                lines={lines}
                from={from}
                to={Math.min(shown, from + GROUP_BLOCKS)}
              />
            ))}
      </code>
    </pre>
  );
}

const BlockGroup = memo(function BlockGroup(props: { pieces: string[]; lines: number[]; from: number; to: number }) {
  const { pieces, lines, from, to } = props;
  const blocks: ReactNode[] = [];
  let total = 0;
  for (let i = from; i < to; i++) {
    const count = (lines[i] ??= pieceLines(pieces[i]!));
    total += count;
    blocks.push(
      <span key={i} className="plain-block" style={{ "--block-lines": count } as CSSProperties}>
        {pieces[i]}
      </span>,
    );
  }
  return (
    <span className="plain-group" style={{ "--block-lines": total } as CSSProperties}>
      {blocks}
    </span>
  );
});
