import type { FolderPage } from "./parse/folderPage";
import type { ArchiveKind } from "./parse/openArchive";

export const Commands = { Open: "open", Folder: "folder", Read: "read" } as const;

export type ArchiveRequest =
  | {
      id: number;
      command: typeof Commands.Open;
      source: ArrayBuffer | string;
      /** The file's size, known before it is read. */
      size: number;
      extension: string;
      name: string;
    }
  | { id: number; command: typeof Commands.Folder; folder: string }
  | { id: number; command: typeof Commands.Read; path: string };

/** What the window needs to know about the whole archive. */
export interface ArchiveSummary {
  kind: ArchiveKind;
  files: number;
  bytes: number;
  hasTimes: boolean;
  /** No entry at all. */
  empty: boolean;
}

export type ArchiveResponse =
  | { id: number; ok: true; value: ArchiveSummary | FolderPage | Uint8Array | null }
  | { id: number; ok: false; message: string };
