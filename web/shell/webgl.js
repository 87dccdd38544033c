// The one check before the page makes a WebGL context. Once the page's process has failed, the page runs for the rest
// of the run as on a computer without WebGL: every context is drawn by the same renderer, which may be what failed.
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

/** Whether the page may make a WebGL context: never after its process failed, else when WebGL 2 is there. */
export function webglAllowed() {
  if (S?.pageRecovered) return false;
  present ??= probe();
  return present;
}
