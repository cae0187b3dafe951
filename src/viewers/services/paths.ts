// Path helpers shared by the shell and the viewers. Paths may be POSIX or
// Windows style; both separators are honoured everywhere.

/** The text after the last separator; the whole path when that is empty. */
export function baseName(path: string): string {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  const tail = path.slice(cut + 1);
  return tail === "" ? path : tail;
}

/** The folder of a path: "C:\x.txt" gives "C:", "/x" gives "/", "x" gives "". */
export function dirname(path: string): string {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  if (cut > 0) return path.slice(0, cut);
  if (cut === 0) return path.slice(0, 1);
  return "";
}

/** The folder of a path with a home folder on macOS or Linux shown as "~". */
export function tildePath(path: string): string {
  return dirname(path).replace(/^\/(?:Users|home)\/[^/]+/, "~");
}

/**
 * True for "scheme:..." and "//host/..." links. A drive path such as
 * "C:\notes.md" has no scheme so that it still reaches resolveHref.
 */
export function hasScheme(link: string): boolean {
  if (/^[a-z]:[\\/]/i.test(link)) return false;
  return /^[a-z][a-z0-9+.-]*:/i.test(link) || link.startsWith("//");
}

const isSep = (c: string | undefined) => c === "/" || c === "\\";

/** A folder on a network share: two separators and then a host name. */
function isSharePath(path: string): boolean {
  return isSep(path[0]) && isSep(path[1]) && !isSep(path[2] ?? "/");
}

/**
 * Resolves a link written inside a document against the document's folder.
 * Relative links of a document on a network share stay on that share; an
 * absolute share path written in the document is reduced to a local path,
 * so a document cannot make the reader fetch from another machine.
 */
export function resolveHref(folder: string, link: string): string {
  const sep = folder.includes("\\") && !folder.includes("/") ? "\\" : "/";
  let target = link.split(/[?#]/, 1)[0];
  try {
    target = decodeURIComponent(target);
  } catch {
    // keep the raw text
  }
  const absolute = isSep(target[0]) || /^[a-z]:[\\/]/i.test(target);
  const share = !absolute && isSharePath(folder);
  const full = absolute ? target : folder + sep + target;

  const kept: string[] = [];
  for (const part of full.split(/[\\/]/)) {
    if (part === ".") continue;
    if (part === "") {
      if (kept.length === 0) kept.push(part);
      continue;
    }
    if (part === "..") {
      // the root (and a share's host and share name) is never removed
      if (kept.length > (share ? 3 : 1)) kept.pop();
      continue;
    }
    kept.push(part);
  }
  const joined = kept.join(sep);
  if (joined === "") return sep;
  return share ? sep + joined : joined;
}

/**
 * A path with "." segments removed, ".." resolved against the segment before
 * it, repeated separators collapsed and a trailing separator dropped, by text
 * alone (links are not followed). Paths that begin with a drive or a
 * backslash follow Windows rules: both separators, written "\\", the drive
 * or share prefix kept, "\\?\" paths left alone.
 */
export function normalizePath(path: string): string {
  const windows = /^[a-z]:/i.test(path) || path.startsWith("\\");
  if (windows && /^[\\/]{2}\?[\\/]/.test(path)) return path;
  const sepOf = windows ? /[\\/]/ : /\//;
  const out = windows ? "\\" : "/";

  let prefix = "";
  let rest = path;
  let rooted = isSep(path[0]) && (windows || path[0] === "/");
  const share = windows && isSep(path[0]) && isSep(path[1]);
  if (share) {
    const names = /^[\\/]{2}([^\\/]*)(?:[\\/]+([^\\/]*))?/.exec(path)!;
    prefix = "\\\\" + names[1] + (names[2] ? "\\" + names[2] : "");
    rest = path.slice(names[0].length);
  } else if (windows && /^[a-z]:/i.test(path)) {
    prefix = path.slice(0, 2);
    rest = path.slice(2);
    rooted = isSep(rest[0]);
  }

  const kept: string[] = [];
  for (const part of rest.split(sepOf)) {
    if (part === "" || part === ".") continue;
    if (part === "..") {
      if (kept.length > 0 && kept[kept.length - 1] !== "..") kept.pop();
      else if (!rooted && !share) kept.push(part);
      continue;
    }
    kept.push(part);
  }
  const body = kept.join(out);
  const joined = share ? prefix + (body ? out + body : "") : prefix + (rooted ? out : "") + body;
  return joined === "" ? "." : joined;
}

/** "1023 bytes", "1.5 KB", "2.0 MB". */
export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} bytes`;
  if (bytes < 1048576) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / 1048576).toFixed(1)} MB`;
}
