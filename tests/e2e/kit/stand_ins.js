import { writeFileSync } from 'node:fs';
import { test } from '@playwright/test';

// What tests against the stand-in services share.

/** The stand-ins' environment with deployment values (by default theirs), in a file of the running test's own. */
export function deployedEnvironment(services, values = services.deployment) {
  const file = test.info().outputPath(`deployment-${Math.random().toString(36).slice(2)}.json`);
  writeFileSync(file, JSON.stringify(values));
  return { ...services.env, QUARLIX_DEPLOYMENT: file };
}

/** Signs in through the sign-in window as the user with this address would; gives the data of the `login` event. */
export async function signIn(launcher, services, email = 'ada@example.test') {
  const main = await launcher.document('main');
  const from = (await launcher.connected()).lines.length;
  const events = main.events.lines.length;
  await launcher.call('loginStart');
  const open = await launcher.waitFor((line) => line.window === 'sign-in' && 'open' in line, { from });
  await launcher.send({ window: 'sign-in', navigate: services.microsoft.authorize(open.open, email) });
  return (await main.events.waitFor((event) => event.type === 'login', { from: events, timeout: main.timeout })).data;
}
