export {
  BATCH_LINES,
  colourBlock,
  colourLineBatches,
  colourLines,
  MAX_COLOUR_LENGTH,
  prepareColours,
} from "./colour";
export { colourCodeBlocks, useCodeBlockColouring } from "./codeBlocks";
export type { Scheme } from "./grammars";
export { languageForExtension, languageForFence } from "./languages";
export { currentScheme, useScheme } from "./scheme";
export { escapeText, lineHtml, lineNumbers, plainLinesHtml } from "./tokenHtml";
