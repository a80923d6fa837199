// The time of a whole run in the page against the command line, on the same
// system, taken in turns so that the machine's drift cancels in the ratios.
//
// usage: node web/test/bench.mjs NATIVE [N [RUNS]]   (defaults 1000 and 5)
//
// Per round: the page's run (its worker's time around the run itself, and the
// page's from the start of the worker to the end, the module's start-up
// included), then the command-line program with its output to /dev/null on
// one thread and on all. Prints the medians and the median of the ratios.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { kBrowserCallMs, largeSystem, launchBrowser, pageDir, within } from './browser.mjs';

const [native, n = '1000', runs = '5'] = process.argv.slice(2);
if (!native) {
  console.error('usage: node web/test/bench.mjs NATIVE [N [RUNS]]');
  process.exit(2);
}
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'gauss-bench-'));
const system = largeSystem(Number(n));
fs.writeFileSync(path.join(scratch, 'system'), system);

function runNative(threads) {
  const devNull = fs.openSync('/dev/null', 'w');
  const started = process.hrtime.bigint();
  const r = spawnSync(path.resolve(native), [], {
    cwd: scratch, input: 'system\n', stdio: ['pipe', devNull, 'ignore'],
    env: { ...process.env, GAUSS_THREADS: String(threads), GAUSS_PROGRESS: '0' },
  });
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  fs.closeSync(devNull);
  if (r.status !== 0) throw new Error(`native run ended with ${r.status}`);
  return seconds;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const browser = await launchBrowser(path.join(scratch, 'profile'));
try {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(path.join(pageDir, 'index.html')).href);
  await page.evaluate((b64) => {
    window.benchSystem = new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))]);
  }, Buffer.from(system).toString('base64'));
  const rows = { run: [], page: [], one: [], all: [], outBytes: 0 };
  for (let k = 0; k < Number(runs); ++k) {
    const run = page.evaluate(() => new Promise((resolve) => {
      const started = performance.now();
      let bytes = 0;
      gaussRunner.start({ files: [{ name: 'system', data: window.benchSystem }], typed: 'system\n' }, {
        output: (m) => { bytes += m.bytes.length; },
        done: (m) => resolve({ status: m.status, run: m.seconds, page: (performance.now() - started) / 1000, bytes }),
        failed: (m) => resolve({ status: `failed: ${m.message}` }),
      });
    }));
    const r = await within(kBrowserCallMs - 60000, 'end of the page\'s run', run);
    if (r.status !== 0) throw new Error(`page run ended with ${r.status}`);
    rows.run.push(r.run);
    rows.page.push(r.page);
    rows.outBytes = r.bytes;
    rows.one.push(runNative(1));
    rows.all.push(runNative(os.availableParallelism()));
  }
  const ratio = (a, b) => median(rows[a].map((x, i) => x / rows[b][i]));
  const f = (x) => x.toFixed(3);
  console.log(`N = ${n}: system ${system.length} bytes, output ${rows.outBytes} bytes, ${runs} rounds; ` +
              `${os.cpus()[0].model}, ${os.availableParallelism()} processors`);
  console.log(`page, the run in its worker:      ${f(median(rows.run))} s`);
  console.log(`page, worker start to end:        ${f(median(rows.page))} s`);
  console.log(`command line, 1 thread:           ${f(median(rows.one))} s`);
  console.log(`command line, ${os.availableParallelism()} threads:          ${f(median(rows.all))} s`);
  console.log(`ratio page run / command line 1 thread:  ${ratio('run', 'one').toFixed(2)}`);
  console.log(`ratio page run / command line ${os.availableParallelism()} threads: ${ratio('run', 'all').toFixed(2)}`);
} finally {
  await browser.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
