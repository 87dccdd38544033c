// What one frame of the home scene costs, per world, in Chromium against the real core:
// - draw calls beside the scene's drawable objects (one mesh per texture keeps them equal);
// - triangles beside drawing every face of every block (hidden faces never being built keeps it far below).
// Counts, not times: one frame of each world gives them exactly, so nothing here is taken in turns.
import { join } from 'node:path';
import { withGame } from '../../tests/e2e/kit/game.js';
import { freshFolder, startLauncher } from '../../tests/e2e/kit/launcher.js';

const WORLDS = ['desert', 'forest', 'snowy', 'badlands', 'cherry'];

export default async function measure({ build }) {
  const appData = await withGame(join(freshFolder('mirn bench '), 'App Daten'));
  const launcher = await startLauncher({ platform: 'linux', build, timeout: 30_000 }, { page: true, appData });
  const rows = [];
  try {
    const { page } = await launcher.document();
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.locator('#bootScreen.hidden').waitFor({ state: 'attached' });
    for (const biome of WORLDS) {
      await page.evaluate((name) => {
        localStorage.setItem('mirn.sceneBiome', name);
        localStorage.setItem('mirn.sceneTime', 'night');
        window.__mirnScene = null;
        window.MirnScene.restart();
      }, biome);
      await page.waitForFunction(() => window.__mirnScene && window.__mirnScene.debug().info.render.frame > 3);
      const frame = await page.evaluate(() => {
        const { info, scene, world } = window.__mirnScene.debug();
        let objects = 0;
        scene.traverseVisible((node) => {
          if (node.isMesh || node.isPoints || node.isSprite) objects++;
        });
        const plants = world.plants.reduce((sum, group) => sum + group.indices.length / 3, 0);
        return {
          calls: info.render.calls,
          triangles: info.render.triangles,
          objects,
          naive: 12 * world.blocks + plants,
        };
      });
      rows.push({
        name: `${biome}: draw calls per frame`,
        value: frame.calls,
        reference: frame.objects,
        unit: 'calls',
        limit: 1,
        note: 'reference: the drawable objects of the scene',
      });
      rows.push({
        name: `${biome}: triangles per frame`,
        value: frame.triangles,
        reference: frame.naive,
        unit: 'triangles',
        limit: 0.25,
        note: 'reference: every face of every block drawn',
      });
    }
  } finally {
    await launcher.stop();
  }
  return rows;
}
