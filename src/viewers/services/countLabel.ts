const grouping = new Intl.NumberFormat();

/** "1 line", "2,048 words", "2 entries" with the plural given. */
export function countLabel(n: number, word: string, plural = `${word}s`): string {
  return `${grouping.format(n)} ${n === 1 ? word : plural}`;
}
