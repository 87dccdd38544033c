import { expect, test } from '@playwright/test';
import {
  caption,
  DANCES,
  emptyPose,
  Motion,
  nametagLogo,
  PLAIN_EMOTES,
  pendingItem,
  WAVES,
} from '../../web/pages/skins/rules.js';

// The skin pages' pure rules, run in Node without a browser.

const idle = () => new Motion({ autoWave: false, random: () => 0.5 });
const differs = (a, b) => JSON.stringify(a) !== JSON.stringify(b);

test('every emote moves the player away from the idle motion, and idle comes back at once', () => {
  for (const name of [...PLAIN_EMOTES, ...DANCES, ...WAVES]) {
    const still = idle();
    const moving = idle();
    moving.setEmote(name.toUpperCase());
    const moved = [0.1, 0.37, 0.9, 1.6].some((t) => differs(moving.frame(t), still.frame(t)));
    expect(moved, name).toBe(true);
  }
  const motion = idle();
  motion.setEmote('zombie');
  expect(motion.frame(1).rightArm.x).toBe(-1.5);
  motion.setEmote('idle');
  const back = motion.frame(1.02);
  expect(back.rightArm.x).toBe(0);
  expect(back.leftArm.x).toBeCloseTo(0.04 * Math.sin(0.9 * 1.02));
  // An unknown name plays the idle motion only.
  const unknown = idle();
  unknown.setEmote('moonwalk');
  expect(unknown.frame(2)).toEqual(idle().frame(2));
  expect(Object.keys(emptyPose())).toEqual([
    'y',
    'capeX',
    'head',
    'body',
    'leftArm',
    'rightArm',
    'leftLeg',
    'rightLeg',
  ]);
});

test("greet waves once for 2.4 s and again only on auto-wave's schedule", () => {
  const motion = new Motion({ autoWave: true, random: () => 0 });
  motion.setEmote('greet');
  motion.waveStart = -10;
  expect(motion.frame(2).rightArm.z).toBeCloseTo(-0.04 - 0.03 * Math.sin(3.2));
  motion.frame(3.5); // The first automatic wave starts once 2.5 s have passed.
  expect(motion.frame(4.5).rightArm.z).toBeLessThan(-2);
  expect(motion.nextWave).toBeCloseTo(3.5 + 8);
  expect(motion.frame(6.5).rightArm.z).toBeGreaterThan(-0.1);
});

test('captions and the pending banner follow the selection, and unknown logo colours are white', () => {
  const lib = {
    current: 'b',
    pending: { id: 'a', variant: 'slim' },
    items: [
      { id: 'a', name: 'Knight', variant: 'slim' },
      { id: 'b', name: 'Worn', variant: 'classic' },
      { id: 'c', name: 'Other', variant: 'slim' },
    ],
  };
  expect(caption(lib, 'a')).toBe('Knight · goes on your account at the next game start.');
  expect(caption(lib, 'b')).toBe('Worn · this is the skin on your account right now.');
  expect(caption(lib, 'c')).toBe('Other · slim arms. Equip it to wear it from the next game start.');
  expect(caption(lib, 'gone')).toMatch(/^Pick a skin to preview it\./);
  expect(caption(lib, 'found', { name: 'Kestrel' })).toBe("Kestrel's skin · add it to your library to equip it.");
  expect(pendingItem({ ...lib, pending: { id: 'gone' } })).toBeUndefined();
  expect(nametagLogo('purple')).toBe('nametag/logo_purple.png');
  expect(nametagLogo('blue')).toBe('nametag/logo_white.png');
  expect(nametagLogo()).toBe('nametag/logo_white.png');
});
