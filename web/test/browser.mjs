// What the page's tests and its benchmark share: the browser, started as the
// machine allows, the large systems they give the page, and bounded waits.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import puppeteer from 'puppeteer-core';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pageDir = path.resolve(process.env.GAUSS_PAGE || path.join(root, 'build-web/page'));

// The browser: CHROMIUM, else chromium on PATH.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error('no chromium on PATH; set CHROMIUM');
}

// A call into the browser that never answers fails after this long; the
// waits the tests and the benchmark bound themselves are shorter.
export const kBrowserCallMs = 600000;

// Headless, with a profile of its own in profileDir, and nothing that
// reaches for the network by itself.
export function launchBrowser(profileDir) {
  const args = [
    '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync',
  ];
  // Chromium refuses to start as root with its sandbox on.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: findChromium(), headless: true, args, userDataDir: profileDir,
    protocolTimeout: kBrowserCallMs,
  });
}

// A dense system of n equations with entries of the form -d.ddd, the same
// every time (a fixed linear congruential sequence), the diagonal large.
export function largeSystem(n) {
  let seed = 12345;
  const next = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed;
  };
  const lines = [];
  for (let i = 0; i < n; ++i) {
    const row = [];
    for (let j = 0; j <= n; ++j) {
      const v = (next() % 19999) - 9999; // thousandths
      const value = i === j ? v + Math.sign(v || 1) * 9 * 1000 * 1000 : v;
      row.push((value / 1000).toFixed(3));
    }
    lines.push(row.join(' '));
  }
  return `${lines.join('\n')}\n`;
}

// promise, or a failure after ms that says what was awaited.
export function within(ms, what, promise) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`no ${what} within ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}
