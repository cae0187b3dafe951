import type { LucideIcon } from "lucide-react";
import {
  BookImage,
  BookOpen,
  BookText,
  Box,
  Database,
  FileArchive,
  FileCode,
  FileImage,
  FileText,
  FileType,
  Film,
  Hash,
  Image,
  Mail,
  Music,
  NotebookPen,
  Presentation,
  Sheet,
  Type,
  Workflow,
} from "lucide-react";

import type { IconSource } from "../components";

const KIND_ICONS: Record<string, LucideIcon> = {
  "file-archive": FileArchive,
  "eighth-notes": Music,
  "file-code": FileCode,
  "book-image": BookImage,
  database: Database,
  workflow: Workflow,
  "book-open": BookOpen,
  mail: Mail,
  "book-text": BookText,
  type: Type,
  image: Image,
  "file-image": FileImage,
  hash: Hash,
  box: Box,
  "notebook-pen": NotebookPen,
  "file-type": FileType,
  "file-text": FileText,
  sheet: Sheet,
  presentation: Presentation,
  film: Film,
};

/** The glyph of a viewer's icon name, else the document icon. */
export function viewerIcon(name: string | undefined): IconSource {
  return (name && KIND_ICONS[name]) || "document";
}
