// The last state snapshot and the page shown; modules import these live bindings.

export let S = null;
export let currentPage = 'home';

export function setSnapshot(snapshot) {
  S = snapshot;
}

export function setCurrentPage(page) {
  currentPage = page;
}
