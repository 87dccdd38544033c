// The home scene's engine, loaded on its own after the page has painted.
import { createScene } from '#pages/home/scene/engine.js';

globalThis.MCScene = { createScene };
