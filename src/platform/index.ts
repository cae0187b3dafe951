// The only module that talks to the host. Other modules import from here.
export type { HostBridge } from "./hostBridge";
export {
  NOT_IN_APP,
  errorText,
  inApp,
  invoke,
  listen,
  mediaBase,
  setHostBridge,
  siteBase,
  supportEmail,
  windowLabel,
} from "./bridge";
export { emit, emitTo, onDragDropEvent } from "./events";
export type { DragDropEvent, Position } from "./events";
export {
  DRAG_REGION,
  createWindow,
  currentWindow,
  installDragRegions,
} from "./window";
export type { NativeTheme, WindowOptions } from "./window";
export {
  appName,
  appVersion,
  assetUrl,
  checkForUpdate,
  mediaFileUrl,
  openDialog,
  openPath,
  openUrl,
  restart,
  revealItemInDir,
  writeText,
} from "./services";
