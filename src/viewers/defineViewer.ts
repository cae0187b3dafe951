import type { ComponentType } from "react";

import type { ViewerProps, ViewerRecord } from "./types";
import { viewerInfo } from "./viewerTable";
import type { ViewerId } from "./viewerTable";

/** A viewer's record: its row of the viewer table plus its view. */
export function defineViewer(id: ViewerId, Component: ComponentType<ViewerProps>): ViewerRecord {
  return { ...viewerInfo(id), Component };
}
