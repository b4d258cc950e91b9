/**
 * The two letters shown for a person without a picture: with a name of two or more words, the
 * first letters of the first and the last word; otherwise the first two characters of the single
 * word, or of the e-mail address when the name is empty. Always upper case.
 */
export function avatarInitials(name: string | null | undefined, email: string): string {
  const words = (name ?? '').split(/\s+/).filter((word) => word !== '');
  const first = words[0];
  const last = words[words.length - 1];
  let letters: string;
  if (words.length >= 2 && first !== undefined && last !== undefined) {
    letters = firstCharacters(first, 1) + firstCharacters(last, 1);
  } else if (first !== undefined) {
    letters = firstCharacters(first, 2);
  } else {
    letters = firstCharacters(email.trim(), 2);
  }
  return letters.toUpperCase();
}

/** The first `count` characters of `text`, counting characters rather than UTF-16 units. */
function firstCharacters(text: string, count: number): string {
  return Array.from(text).slice(0, count).join('');
}
