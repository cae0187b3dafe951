// What viewers use from their host: loaders, view state, toolbar slot,
// statistics line, messages, contents menu, counts and path helpers.
export { ContentsMenu } from "./ContentsMenu";
export type { Outline, OutlineEntry } from "./ContentsMenu";
export {
  ActivePaneContext,
  StatisticsContext,
  ToolbarSlotContext,
  ViewerContext,
  useActivePane,
  useActivePaneGetter,
  useStatistics,
} from "./contexts";
export type { StatisticsReporter, ViewerContextValue } from "./contexts";
export { countLabel } from "./countLabel";
export {
  mediaUrl,
  playbackUrl,
  readBytes,
  readText,
  useByteLoader,
  useLoadState,
  useTextLoader,
} from "./loaders";
export type { LoadState } from "./loaders";
export { baseName, dirname, formatSize, hasScheme, normalizePath, resolveHref, tildePath } from "./paths";
export { countLines, countText, countWords } from "./textCounts";
export type { TextCounts } from "./textCounts";
export { useTextCounts } from "./useTextCounts";
export { Busy, FailureView, LoadStateView, LoadingView } from "./ViewerMessages";
export { ViewerToolbar } from "./ViewerToolbar";
export { clearViewState, useViewState } from "./viewState";
export type { SetViewState } from "./viewState";
