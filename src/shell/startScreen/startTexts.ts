// Texts of the start screen and the default-apps sheet (pure).

/** "Finder" on macOS, "File Explorer" on Windows, else "Files". */
export function fileManagerName(userAgent: string): string {
  if (userAgent.includes("Mac")) return "Finder";
  if (userAgent.includes("Windows")) return "File Explorer";
  return "Files";
}

/** ".md, .markdown" */
export function dottedList(exts: readonly string[]): string {
  return exts.map((e) => `.${e}`).join(", ");
}

/** ".a", ".a or .b", ".a, .b or .c" */
export function orList(exts: readonly string[]): string {
  const dotted = exts.map((e) => `.${e}`);
  if (dotted.length < 2) return dotted.join("");
  return `${dotted.slice(0, -1).join(", ")} or ${dotted[dotted.length - 1]}`;
}

/** "1 type", "3 types" */
export function typeCount(n: number): string {
  return `${n} type${n === 1 ? "" : "s"}`;
}

/**
 * The lower-cased text after the name's last "." when that is not its first
 * character; null for none (an empty one counts as none).
 */
export function dragExtension(path: string): string | null {
  const name = path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
  const dot = name.lastIndexOf(".");
  if (dot <= 0) return null;
  const ext = name.slice(dot + 1).toLowerCase();
  return ext === "" ? null : ext;
}

export interface DragSummary {
  className: "dropzone active" | "dropzone nope";
  heading: string;
  text: string;
}

/** What the start screen says while files are dragged over the window. */
export function dragSummary(paths: readonly string[], known: (ext: string) => boolean): DragSummary {
  const fresh: string[] = [];
  let readable = 0;
  for (const path of paths) {
    const ext = dragExtension(path);
    if (ext !== null && !known(ext)) {
      if (!fresh.includes(ext)) fresh.push(ext);
    } else {
      readable++;
    }
  }
  const cannot =
    fresh.length > 0 ? `Quillfern can't read ${orList(fresh)} files yet, unless they are plain text.` : "";
  if (readable === 0) {
    return {
      className: "dropzone nope",
      heading: fresh.length >= 2 ? "Hmm, those are new to us" : "Hmm, that one's new to us",
      text: cannot ? `${cannot} Let go to try.` : "Let go to try.",
    };
  }
  const one = paths.length === 1;
  const opens = one ? "It opens right here, on this computer." : "They open right here, on this computer.";
  return {
    className: "dropzone active",
    heading: one ? "Let go to open it" : `Let go to open ${paths.length} files`,
    text: cannot ? `${opens} ${cannot}` : opens,
  };
}
