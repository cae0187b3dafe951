import type { ArchiveKind } from "./parse/openArchive";
import type { TreeSummary } from "./parse/folderTree";

export const Commands = { Open: "open", Read: "read" } as const;

export type ArchiveRequest =
  | { id: number; command: typeof Commands.Open; bytes: ArrayBuffer; extension: string; name: string }
  | { id: number; command: typeof Commands.Read; path: string };

export interface OpenAnswer {
  kind: ArchiveKind;
  summary: TreeSummary;
}

export type ArchiveResponse =
  | { id: number; ok: true; value: OpenAnswer | Uint8Array }
  | { id: number; ok: false; message: string };
