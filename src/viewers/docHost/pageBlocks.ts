/** Blocks of top-level nodes given to the page at once. */
export const BLOCK_NODES = 200;

/**
 * Moves the children of `parent` into blocks that the web view lays out only
 * when they come near the visible area.
 */
export function splitIntoBlocks(parent: Element, size = BLOCK_NODES): void {
  if (parent.childNodes.length <= size) return;
  const nodes = [...parent.childNodes];
  const blocks: HTMLElement[] = [];
  for (let i = 0; i < nodes.length; i += size) {
    const block = parent.ownerDocument.createElement("div");
    block.className = "page-block";
    block.append(...nodes.slice(i, i + size));
    blocks.push(block);
  }
  parent.replaceChildren(...blocks);
}
