/**
 * The lines of a text: split at line feeds (a carriage return before one
 * goes with it); a final empty line after a closing line break is dropped.
 */
export function splitLines(text: string): string[] {
  const lines = text.split(/\r?\n/);
  if (lines.length > 1 && lines[lines.length - 1] === "") lines.pop();
  return lines;
}
