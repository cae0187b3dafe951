import type { ComponentType } from "react";

import type { ViewerId, ViewerInfo } from "./viewerTable";

/** What the host's stat_document answers for a file. */
export interface DocumentRecord {
  path: string;
  name: string;
  /** Lower case, without the dot; "" when the name has none. */
  ext: string;
  size: number;
  /** Milliseconds since 1970; the change stamp. */
  modified: number;
  isText: boolean;
}

export interface ViewerProps {
  doc: DocumentRecord;
  zoom: number;
  onOpenPath: (path: string) => void;
}

export interface ViewerRecord extends ViewerInfo {
  Component: ComponentType<ViewerProps>;
}

export type { ViewerId, ViewerInfo };
