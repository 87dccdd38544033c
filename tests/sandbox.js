// ./dev sandbox: the launcher against the stand-in services, in a data folder that is thrown away afterwards.
// Nothing it does reaches the network or a real account.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startServices } from './services/index.js';

const program = resolve(process.argv[2] ?? 'build/linux/mirn-client');
const home = mkdtempSync(join(tmpdir(), 'mirn sandbox '));
const services = await startServices();
const deploymentFile = join(home, 'deployment.json');
writeFileSync(deploymentFile, JSON.stringify(services.deployment, null, 2));

console.log(
  `Data folder: ${home}\nStand-in services: ${Object.keys(services)
    .filter((k) => typeof services[k] === 'object' && !['env', 'deployment', 'requests', 'errors'].includes(k))
    .join(', ')}`,
);
const launcher = spawn(program, process.argv.slice(3), {
  stdio: 'inherit',
  env: { ...process.env, ...services.env, APPDATA: home, QUARLIX_DEPLOYMENT: deploymentFile },
});

async function finish(code) {
  await services.stop();
  rmSync(home, { recursive: true, force: true });
  process.exit(code);
}
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => launcher.kill('SIGTERM'));
launcher.on('exit', (code, signal) => finish(code ?? (signal ? 1 : 0)));
launcher.on('error', (error) => {
  console.error(`could not start ${program}: ${error.message}`);
  finish(1);
});
