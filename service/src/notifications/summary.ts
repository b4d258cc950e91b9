/** Longest summary, in characters, before it is cut with an ellipsis. */
export const MAX_SUMMARY_LENGTH = 140;

/**
 * The one line a release shows in the bell, the inbox row and the e-mail: the first paragraph of
 * its notes that is not a heading, without list markers, link targets and markdown emphasis, on
 * one line, cut at 140 characters.
 */
export function releaseSummary(markdown: string): string {
  const block = markdown
    .split(/\r?\n[ \t]*\r?\n/)
    .map((part) => part.trim())
    .find((part) => part !== '' && !part.startsWith('#'));
  if (block === undefined) return '';
  const text = block
    .split(/\r?\n/)
    .map((line) => line.replace(/^\s*(?:[-*+]|\d+\.)\s+/, ''))
    .join(' ')
    .replace(/\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/[#>*_`~]/g, '')
    .replace(/\s+/g, ' ')
    .trim();
  if ([...text].length <= MAX_SUMMARY_LENGTH) return text;
  return `${[...text].slice(0, MAX_SUMMARY_LENGTH - 1).join('').trimEnd()}…`;
}
