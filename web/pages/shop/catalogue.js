// The cosmetics data comes as a script of its own, loaded once when a page first needs a name, a slot or a shape.
let loading = null;

export function loadCosmetics() {
  if (globalThis.ZORV_COSMETICS) return Promise.resolve(globalThis.ZORV_COSMETICS);
  loading ??= new Promise((resolve) => {
    const script = document.createElement('script');
    script.src = '/cosmetics-data.js';
    script.onload = () => resolve(globalThis.ZORV_COSMETICS ?? { cosmetics: [] });
    script.onerror = () => resolve({ cosmetics: [] });
    document.head.append(script);
  });
  return loading;
}

export const cosmetic = (id) => globalThis.ZORV_COSMETICS?.cosmetics?.find((entry) => entry.id === id) ?? null;
