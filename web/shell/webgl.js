// The one check before the page makes a WebGL context. Once the page's process has failed, the page runs for the rest
// of the run as on a computer without WebGL: every context is drawn by the same renderer, which may be what failed.
// Only a state snapshot says which page this is, so until the first one has come the answer is no; the features that
// asked start once it is there (each redraws on the snapshot).
import { S } from './state.js';

let present = null;

function probe() {
  try {
    const gl = document.createElement('canvas').getContext('webgl2');
    // Browsers keep only a few contexts alive; the probe's need not wait for the collector.
    gl?.getExtension('WEBGL_lose_context')?.loseContext();
    return !!gl;
  } catch {
    return false;
  }
}

/** Whether the page may make a WebGL context of any version: once a snapshot says it is no page loaded again after
 * its process failed. */
export function webglPermitted() {
  return !!S && !S.pageRecovered;
}

/** Whether the page may make a WebGL context and WebGL 2 is there. */
export function webglAllowed() {
  if (!webglPermitted()) return false;
  present ??= probe();
  return present;
}
