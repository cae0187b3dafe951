import { useContext } from "react";
import type { ReactNode } from "react";
import { createPortal } from "react-dom";

import { ToolbarSlotContext } from "./contexts";

/** Puts the viewer's controls into the header slot it was given, if any. */
export function ViewerToolbar({ children }: { children?: ReactNode }) {
  const slot = useContext(ToolbarSlotContext);
  return slot ? createPortal(children, slot) : null;
}
