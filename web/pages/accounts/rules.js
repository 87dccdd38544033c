// Account rules that need no page.

/** Account ids compare without dashes and letter case: the game writes them with dashes, the store without. */
export const sameUuid = (a, b) => {
  const plain = (v) =>
    String(v ?? '')
      .replaceAll('-', '')
      .toLowerCase();
  return plain(a) !== '' && plain(a) === plain(b);
};
