/**
 * A Windows drive path such as C:\notes\a.png, also with the separator
 * percent-encoded (C:%5Cnotes), as the Markdown converter writes links.
 * Such a link has no scheme even though it looks like one.
 */
export function isDrivePath(link: string): boolean {
  return /^[a-z]:(?:[\\/]|%5c|%2f)/i.test(link);
}
