import {
  Copy,
  Download,
  File,
  FileCheck,
  FolderOpen,
  FolderSearch,
  Folders,
  Menu,
  Palette,
  PanelLeft,
  SquareTerminal,
  TriangleAlert,
  X,
  ZoomIn,
  ZoomOut,
  type LucideIcon,
} from "lucide-react";

/** The shell's own icons by name. */
export const ICONS = {
  document: File,
  folder: FolderOpen,
  close: X,
  sidebar: PanelLeft,
  menu: Menu,
  "zoom-in": ZoomIn,
  "zoom-out": ZoomOut,
  warning: TriangleAlert,
  palette: Palette,
  download: Download,
  copy: Copy,
  "copy-folder": Folders,
  reveal: FolderSearch,
  terminal: SquareTerminal,
  "default-app": FileCheck,
} satisfies Record<string, LucideIcon>;

export type IconName = keyof typeof ICONS;

/** A named icon, or any other glyph of the icon set. */
export type IconSource = IconName | LucideIcon;

export function glyphOf(source: IconSource): LucideIcon {
  return typeof source === "string" ? ICONS[source] : source;
}

interface IconProps {
  name: IconSource;
  size?: number;
  className?: string;
}

/** A glyph drawn with a 1.5 stroke that keeps its width at any size. */
export function Icon({ name, size = 16, className }: IconProps) {
  const Glyph = glyphOf(name);
  return (
    <Glyph
      size={size}
      strokeWidth={1.5}
      nonScalingStroke
      aria-hidden="true"
      focusable="false"
      className={className ? `icon ${className}` : "icon"}
    />
  );
}
