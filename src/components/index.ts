export { ICONS, Icon, glyphOf } from "./Icon";
export type { IconName, IconSource } from "./Icon";
export { IconButton } from "./IconButton";
export type { IconButtonProps, TipAlign, TipPlacement } from "./IconButton";
export { Popover } from "./Popover";
export { RowButton } from "./RowButton";
