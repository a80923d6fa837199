// The page in a real browser (headless Chromium through puppeteer-core): every
// whole-run case of tests/e2e/cases, its output compared byte for byte with the
// case's expected output, as saved and as shown; a file of 2 MB compared with
// the command line's output for it, the pane's two ends and what it leaves
// out too; each way a run ends, with the notes on a file that is not quite a
// system; the same file chosen again; the fold of the screen clearing; the
// page opened from the file system and from a server; a dropped file; the
// download with both line ends and its name, the progress, Cancel; the
// keyboard, the controls' names, contrast and a phone's width; a screenshot.
// Every wait has a bound and fails saying what it waited for.
//
// Settings (environment): GAUSS_PAGE the built page's folder (build-web/page),
// GAUSS_NATIVE the command-line program (build/gauss), CHROMIUM the browser
// (else chromium on PATH), GAUSS_ARTIFACTS where the screenshot goes
// (build-web/artifacts).
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { largeSystem, launchBrowser, pageDir, root, within } from './browser.mjs';

const casesDir = path.join(root, 'tests/e2e/cases');
const native = path.resolve(process.env.GAUSS_NATIVE || path.join(root, 'build/gauss'));
const artifacts = path.resolve(process.env.GAUSS_ARTIFACTS || path.join(root, 'build-web/artifacts'));

// Bounds on the waits, far above their times on a busy machine of two cores
// (a small run takes a tenth of a second, the large one a few): a small run,
// the large one, a download or a read of the output, and any test as a whole
// (the large one takes its own).
const kRunMs = 60000;
const kLargeRunMs = 300000;
const kFileMs = 60000;
const kTestMs = 180000;

// Waits until fn is true in the page, or fails saying for what.
async function waitInPage(tab, fn, ms, what) {
  try {
    await tab.page.waitForFunction(fn, { timeout: ms });
  } catch (e) {
    throw new Error(`no ${what} within ${ms / 1000} s (${e.message})`);
  }
}

let browser;
let server;
let serverUrl;
let scratch; // a folder for this run's files

before(async () => {
  assert.ok(fs.existsSync(path.join(pageDir, 'index.html')), `no page in ${pageDir}: run tools/web`);
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'gauss-page-'));
  browser = await launchBrowser(path.join(scratch, 'profile'));
  // A plain static server on the loopback address, for the served page.
  server = http.createServer((req, res) => {
    const name = path.join(pageDir, path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)));
    const file = name.endsWith(path.sep) ? path.join(name, 'index.html') : name;
    if (!file.startsWith(pageDir) || !fs.existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  serverUrl = `http://127.0.0.1:${server.address().port}/`;
}, { timeout: kTestMs });

after(async () => {
  server?.close();
  try {
    if (browser) await within(kFileMs, 'end of the browser', browser.close());
  } finally {
    // Else a browser that will not close keeps the tests' process alive.
    browser?.process()?.kill('SIGKILL');
    if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
  }
}, { timeout: kTestMs });

const fileUrl = () => pathToFileURL(path.join(pageDir, 'index.html')).href;

// A fresh tab on the page, downloads going to a folder of its own.
async function openPage(url = fileUrl()) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url, { waitUntil: 'load' });
  const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {
    behavior: 'allowAndName', downloadPath: downloads, eventsEnabled: true,
  });
  return { page, cdp, downloads, errors };
}

// Chooses the line ends and returns the bytes Download would save: those of
// the very file the page makes for it, read in the page, whose name is name.
// The browser starts only so many downloads a second from one page and drops
// the rest without a word, so most tests read the file this way; download()
// clicks.
async function output(tab, lineEnds, name = 'system-output.txt') {
  await tab.page.click(`input[name="line-ends"][value="${lineEnds}"]`);
  assert.equal(await tab.page.$eval('#download', (b) => b.disabled), false, 'Download is disabled');
  const file = await within(kFileMs, `read of the ${lineEnds} output`, tab.page.evaluate(() => {
    const made = outputFile();
    if (!made) return null;
    return new Promise((resolve, reject) => {
      const reader = new FileReader();
      // A data: URL, its base64 after the comma.
      reader.onload = () => resolve({ name: made.name, data: reader.result.replace(/^[^,]*,/, '') });
      reader.onerror = () => reject(reader.error);
      reader.readAsDataURL(made.blob);
    });
  }));
  assert.ok(file, 'no output file for a finished run');
  assert.equal(file.name, name);
  return Buffer.from(file.data, 'base64');
}

// Clicks Download with the line ends chosen, as a user does, and returns
// the saved file's bytes; the name it is saved under is name.
async function download(tab, lineEnds, name = 'system-output.txt') {
  await tab.page.click(`input[name="line-ends"][value="${lineEnds}"]`);
  let suggested = null;
  const begun = (e) => { suggested = e.suggestedFilename; };
  let progress;
  const done = new Promise((resolve, reject) => {
    progress = (e) => {
      if (e.state === 'completed') resolve(e.guid);
      if (e.state === 'canceled') reject(new Error('download canceled'));
    };
  });
  tab.cdp.on('Browser.downloadWillBegin', begun);
  tab.cdp.on('Browser.downloadProgress', progress);
  try {
    await tab.page.click('#download');
    const guid = await within(kFileMs, `finished download of the ${lineEnds} output`, done);
    assert.equal(suggested, name);
    return fs.readFileSync(path.join(tab.downloads, guid));
  } finally {
    tab.cdp.off('Browser.downloadWillBegin', begun);
    tab.cdp.off('Browser.downloadProgress', progress);
  }
}

// How the page shows a run's end: the exit status, the state of the run
// section and of the summary, the progress bar's label, whether the bar
// shows and its value, the summary line and the notes.
function ending(tab) {
  return tab.page.evaluate(() => {
    const summary = document.getElementById('summary');
    const bar = document.getElementById('progress');
    return {
      status: summary.dataset.status,
      state: document.getElementById('run').dataset.state,
      summaryState: summary.dataset.state,
      label: document.getElementById('progress-label').textContent,
      bar: bar.hidden || getComputedStyle(bar).display === 'none' ? null : bar.value,
      text: summary.textContent,
      notes: [...document.querySelectorAll('#notes li')].map((li) => li.textContent),
    };
  });
}

// Gives the page the file through its picker and waits for the run's end
// (see ending).
async function runThroughPicker(tab, file, timeout = kRunMs) {
  await tab.page.evaluate(() => document.getElementById('summary').removeAttribute('data-status'));
  const input = await tab.page.$('#file-input');
  await input.uploadFile(file);
  await waitInPage(tab, () => document.getElementById('summary').hasAttribute('data-status'), timeout,
    `end of the run of ${path.basename(file)}`);
  return ending(tab);
}

// The output pane's parts as their text: the fold (the screen clearing and
// the prompt), whether it shows and is open and what its summary says; the
// head; the line that says what is left out and the tail, null where the
// output is shown whole.
function pane(tab) {
  return tab.page.evaluate(() => {
    const fold = document.getElementById('output-fold');
    const gap = document.getElementById('output-gap');
    const tail = document.getElementById('output-tail');
    return {
      foldShown: !fold.hidden,
      foldOpen: fold.open,
      foldSummary: fold.querySelector('summary').textContent,
      fold: fold.querySelector('pre').textContent,
      head: document.getElementById('output-head').textContent,
      gap: gap.hidden ? null : gap.textContent,
      tail: tail.hidden ? null : tail.textContent,
    };
  });
}

// The state a run's exit status shows as.
const stateOf = (status) => ({ 0: 'solved', 1: 'zero-pivot', 255: 'no-memory' })[status] || 'failed';

// What a file gives on the command line: its output and exit status, run
// in a folder of its own as "system".
function onCommandLine(bytes) {
  assert.ok(fs.existsSync(native), `no command-line program at ${native}; set GAUSS_NATIVE`);
  const dir = fs.mkdtempSync(path.join(scratch, 'cli-'));
  fs.writeFileSync(path.join(dir, 'system'), bytes);
  const cli = spawnSync(native, [], {
    cwd: dir, input: 'system\n', maxBuffer: 1 << 28, env: { ...process.env, GAUSS_PROGRESS: '0' },
    timeout: kRunMs,
  });
  assert.equal(cli.error, undefined, 'the command line\'s run');
  return { stdout: cli.stdout, status: String(cli.status) };
}

// A run through the page's own runner, for dialogues other than typing the
// name once: files maps names to bytes, typed is what is typed.
async function runThroughRunner(tab, files, typed) {
  const b64 = (buf) => Buffer.from(buf).toString('base64');
  const run = tab.page.evaluate((files, typed) => new Promise((resolve) => {
    const bytes = (s) => Uint8Array.from(atob(s), (c) => c.charCodeAt(0));
    const chunks = [];
    gaussRunner.start({
      files: files.map(([name, data]) => ({ name, data: new Blob([bytes(data)]) })),
      typed: bytes(typed),
    }, {
      output: (m) => chunks.push(m.bytes),
      done: async (m) => {
        const all = new Uint8Array(await new Blob(chunks).arrayBuffer());
        let s = '';
        for (let i = 0; i < all.length; i += 8192) s += String.fromCharCode(...all.subarray(i, i + 8192));
        resolve({ status: String(m.status), out: btoa(s) });
      },
      failed: (m) => resolve({ status: 'failed', out: '', message: m.message }),
    });
  }), Object.entries(files).map(([n, d]) => [n, b64(d)]), b64(typed));
  const result = await within(kRunMs, 'end of a run through the runner', run);
  return { status: result.status, out: Buffer.from(result.out, 'base64'), message: result.message };
}

// Where two outputs first differ, for the failure message.
function firstDifference(expected, actual) {
  let i = 0;
  while (i < expected.length && i < actual.length && expected[i] === actual[i]) ++i;
  const show = (b) => JSON.stringify(b.subarray(Math.max(0, i - 40), i + 40).toString('latin1'));
  return `lengths ${expected.length} and ${actual.length}, first difference at byte ${i}:\n` +
         `expected ${show(expected)}\nactual   ${show(actual)}`;
}

function assertSameBytes(actual, expected, what) {
  assert.ok(expected.equals(actual), `${what}: ${firstDifference(expected, actual)}`);
}

// The case's run folder, made as the command-line runner makes it: the
// system file copied, the setup script run there.
function caseFiles(dir) {
  const run = fs.mkdtempSync(path.join(scratch, 'case-'));
  if (fs.existsSync(path.join(dir, 'system'))) fs.copyFileSync(path.join(dir, 'system'), path.join(run, 'system'));
  if (fs.existsSync(path.join(dir, 'setup'))) {
    try {
      execFileSync('sh', [path.join(dir, 'setup')], { cwd: run, timeout: kRunMs });
    } catch (e) {
      throw new Error(`the setup of ${path.basename(dir)} did not end well: ${e.message}`);
    }
  }
  return run;
}

// The regular files of a run folder by name. A folder becomes nothing: a
// name that is not a file opens as little as one that is absent.
function filesOf(run) {
  const files = {};
  for (const name of fs.readdirSync(run)) {
    const p = path.join(run, name);
    if (fs.statSync(p).isFile()) files[name] = fs.readFileSync(p);
  }
  return files;
}

const cases = fs.readdirSync(casesDir).filter((d) => fs.statSync(path.join(casesDir, d)).isDirectory()).sort();

describe('every whole-run case', () => {
  let tab;
  before(async () => {
    tab = await openPage();
  }, { timeout: kTestMs });
  after(async () => {
    assert.deepEqual(tab.errors, []);
    await tab.page.close();
  }, { timeout: kTestMs });

  for (const name of cases) {
    test(name, { timeout: kTestMs }, async () => {
      const dir = path.join(casesDir, name);
      const typed = fs.readFileSync(path.join(dir, 'stdin'));
      const expected = fs.readFileSync(path.join(dir, 'stdout'));
      const status = fs.readFileSync(path.join(dir, 'status'), 'utf8').trim();
      const run = caseFiles(dir);
      if (typed.toString('latin1') === 'system\n' && fs.existsSync(path.join(run, 'system'))) {
        // As a user runs it: the file picked, the output as Download saves it.
        const shown = await runThroughPicker(tab, path.join(run, 'system'));
        assert.equal(shown.status, status, shown.text);
        assert.equal(shown.state, stateOf(status));
        assertSameBytes(await output(tab, 'lf'), expected, name);
        // Shown whole, the screen clearing and the prompt folded.
        const shownPane = await pane(tab);
        assert.equal(shownPane.gap, null);
        assertSameBytes(Buffer.from(shownPane.fold + shownPane.head, 'latin1'), expected, `${name} shown`);
      } else {
        const got = await runThroughRunner(tab, filesOf(run), typed);
        assert.equal(got.status, status, got.message);
        assertSameBytes(got.out, expected, name);
      }
    });
  }
});

describe('the page', () => {
  test('offers CR LF line ends, saves both by Download, says N and the check', { timeout: kTestMs }, async () => {
    const tab = await openPage();
    const dir = path.join(casesDir, 'general_four_equations');
    const shown = await runThroughPicker(tab, path.join(caseFiles(dir), 'system'));
    // The check of the expected output: 0.599994 against 0.600000, and so on;
    // the third line's gap, 0.000021, is the largest.
    assert.equal(shown.text, 'N = 4: solved. Largest difference in the check 0.000021 (equation 3).');
    const lf = fs.readFileSync(path.join(dir, 'stdout'));
    const crlf = Buffer.from(lf.toString('latin1').replace(/\n/g, '\r\n'), 'latin1');
    // Both saved as a user saves them, by a click on Download.
    assertSameBytes(await download(tab, 'crlf'), crlf, 'CR LF download');
    assertSameBytes(await download(tab, 'lf'), lf, 'LF download after it');
    assertSameBytes(await output(tab, 'crlf'), crlf, 'CR LF output');
    // A small output is shown whole.
    const shownPane = await pane(tab);
    assert.equal(shownPane.fold + shownPane.head, lf.toString('latin1'));

    fs.mkdirSync(artifacts, { recursive: true });
    const shot = path.join(artifacts, 'page.png');
    await tab.page.setViewport({ width: 900, height: 1000 });
    await tab.page.screenshot({ path: shot, fullPage: true });
    assert.deepEqual(tab.errors, []);
    await tab.page.close();
    // Not blank: the browser's own decoder counts the picture's colours
    // and the pixels that differ from the page's ground.
    const viewer = await browser.newPage();
    const seen = await within(kFileMs, 'decoding of the screenshot', viewer.evaluate(async (data) => {
      const img = new Image();
      img.src = `data:image/png;base64,${data}`;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const px = g.getImageData(0, 0, c.width, c.height).data;
      const colours = new Set();
      let inked = 0;
      for (let i = 0; i < px.length; i += 4) {
        colours.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
        if (px[i] + px[i + 1] + px[i + 2] < 600) ++inked;
      }
      return { colours: colours.size, inked: inked / (px.length / 4), width: c.width };
    }, fs.readFileSync(shot).toString('base64')));
    await viewer.close();
    assert.equal(seen.width, 900);
    assert.ok(seen.colours > 20, `${seen.colours} colours`);
    assert.ok(seen.inked > 0.01, `${seen.inked} of the pixels inked`);
  });

  test('takes a dropped file', { timeout: kTestMs }, async () => {
    const tab = await openPage();
    const dir = path.join(casesDir, 'exchange_with_later');
    await tab.page.evaluate((b64) => {
      const data = new DataTransfer();
      data.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], 'my system.txt'));
      const zone = document.getElementById('drop-zone');
      for (const type of ['dragenter', 'dragover', 'drop']) {
        zone.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
      }
    }, fs.readFileSync(path.join(dir, 'system')).toString('base64'));
    await waitInPage(tab, () => document.getElementById('summary').hasAttribute('data-status'), kRunMs,
      'end of the run of the dropped file');
    // A name with a blank in it is still one file.
    assert.equal(await tab.page.$eval('#summary', (s) => s.dataset.status), '0');
    const expected = fs.readFileSync(path.join(dir, 'stdout'));
    assertSameBytes(await output(tab, 'lf', 'my system-output.txt'), expected, 'dropped file');
    assertSameBytes(await download(tab, 'lf', 'my system-output.txt'), expected, 'its download');
    assert.equal(await tab.page.$eval('#file-name', (p) => p.textContent), 'my system.txt, 12 bytes');
    assert.deepEqual(tab.errors, []);
    await tab.page.close();
  });

  test('works by keyboard, names its controls, and fits a phone', { timeout: kTestMs }, async () => {
    const tab = await openPage();
    await tab.page.setViewport({ width: 360, height: 740 });
    await runThroughPicker(tab, path.join(caseFiles(path.join(casesDir, 'sixteen_lines')), 'system'));
    // Tab goes through every control in the order they read, skipping the
    // Cancel button of a finished run.
    const order = [];
    for (let k = 0; k < 5; ++k) {
      await tab.page.keyboard.press('Tab');
      order.push(await tab.page.evaluate(() => {
        const e = document.activeElement;
        return e.id || e.name ? e.id || `${e.name}=${e.value}` : `${e.parentElement.id} ${e.localName}`;
      }));
    }
    assert.deepEqual(order, ['file-input', 'output', 'output-fold summary', 'line-ends=lf', 'download']);
    // The fold opens by keyboard too, showing the bytes it holds.
    await tab.page.focus('#output-fold > summary');
    await tab.page.keyboard.press('Enter');
    assert.equal(await tab.page.$eval('#output-fold', (d) => d.open), true);
    // The picker's own name is hidden: the label, a button, shows it chosen.
    assert.equal(await tab.page.$eval('#file-input', (i) => i.getBoundingClientRect().width <= 1), true);
    await tab.page.focus('#file-input');
    assert.notEqual(await tab.page.$eval('.file-label', (l) => getComputedStyle(l).outlineStyle), 'none',
      'no outline on the label of the focused picker');
    // The arrow keys choose the line ends.
    await tab.page.focus('input[name="line-ends"][value="lf"]');
    await tab.page.keyboard.press('ArrowRight');
    assert.equal(await tab.page.$eval('input[value="crlf"]', (r) => r.checked), true);
    const names = await tab.page.evaluate(() => {
      const named = (e) => [...(e.labels || [])].map((l) => l.textContent.trim()).join(' ') ||
        e.getAttribute('aria-label') || e.textContent.trim();
      return [...document.querySelectorAll('input, button, progress')].map(named);
    });
    // The progress bar is named by what it shows.
    assert.match(names[1], /^Solved in \d+\.\d\d s$/);
    assert.deepEqual(names.filter((_, i) => i !== 1), ['Choose a system file', 'Cancel',
      'LF line ends (Linux, macOS)', 'CR LF line ends (Windows, DOS)', 'Download']);
    // Nothing wider than the phone but the output pane, which scrolls itself.
    assert.ok(await tab.page.evaluate(() => document.documentElement.scrollWidth <= 360));
    // Text against its ground, by the contrast formula of the accessibility
    // guidelines: at least 7:1 for the body, the summary and the output.
    const ratios = await tab.page.evaluate(() => {
      const lum = (rgb) => {
        const [r, g, b] = rgb.match(/\d+/g).slice(0, 3).map((v) => {
          const c = Number(v) / 255;
          return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const ground = (e) => {
        for (; e; e = e.parentElement) {
          const c = getComputedStyle(e).backgroundColor;
          if (!/rgba\(.*, 0\)$/.test(c) && c !== 'transparent') return c;
        }
        return 'rgb(255, 255, 255)';
      };
      const ratio = (x, y) => {
        const [a, b] = [lum(x), lum(y)].sort((p, q) => q - p);
        return (a + 0.05) / (b + 0.05);
      };
      const text = ['body', '#summary', '#output-head', 'header p', '#download', '.file-label',
        '#output-fold > summary', '#progress-label'].map((sel) => {
        const e = document.querySelector(sel);
        return [sel, ratio(getComputedStyle(e).color, ground(e))];
      });
      // The mark of each way a run ends: a colour of its own, which stands
      // out from the ground at least 3:1, as a control's parts must.
      const summary = document.getElementById('summary');
      const marks = ['solved', 'zero-pivot', 'no-memory', 'failed', 'cancelled'].map((state) => {
        summary.dataset.state = state;
        return [state, getComputedStyle(summary).borderLeftColor, ground(summary)];
      });
      return { text, marks: marks.map(([state, c, g]) => [state, c, ratio(c, g)]) };
    });
    for (const [sel, ratio] of ratios.text) assert.ok(ratio >= 7, `${sel}: contrast ${ratio.toFixed(2)}`);
    for (const [state, , ratio] of ratios.marks) assert.ok(ratio >= 3, `${state}: contrast ${ratio.toFixed(2)}`);
    assert.equal(new Set(ratios.marks.map(([, colour]) => colour)).size, 5, JSON.stringify(ratios.marks));
    assert.deepEqual(tab.errors, []);
    await tab.page.close();
  });

  test('served by a static server, gives the same bytes', { timeout: kTestMs }, async () => {
    const tab = await openPage(serverUrl);
    for (const name of ['sixteen_lines', 'zero_pivot']) {
      const dir = path.join(casesDir, name);
      const shown = await runThroughPicker(tab, path.join(caseFiles(dir), 'system'));
      assert.equal(shown.status, fs.readFileSync(path.join(dir, 'status'), 'utf8').trim());
      assertSameBytes(await output(tab, 'lf'), fs.readFileSync(path.join(dir, 'stdout')), name);
    }
    assert.match(await tab.page.$eval('#summary', (s) => s.textContent), /^N = 2: Solution is not exist/);
    assert.deepEqual(tab.errors, []);
    await tab.page.close();
  });

  test('reads a file with CR LF line ends and a ^Z, as DOS text', { timeout: kTestMs }, async () => {
    // The system of sixteen_lines, its lines ended by CR LF, then ^Z and
    // an equation the run must never see.
    const file = path.join(scratch, 'dos-text');
    fs.writeFileSync(file, '2 1 3\r\n1 -1 0\r\n\x1a5 5 5\r\n', 'latin1');
    const tab = await openPage();
    const shown = await runThroughPicker(tab, file);
    assert.equal(shown.status, '0');
    assertSameBytes(await output(tab, 'lf', 'dos-text-output.txt'),
      fs.readFileSync(path.join(casesDir, 'sixteen_lines/stdout')), 'CR LF and ^Z');
    await tab.page.close();
  });

  const largeTest = { timeout: kLargeRunMs + kTestMs };
  test('a 2 MB system gives the command line\'s output, shown in part', largeTest, async () => {
    assert.ok(fs.existsSync(native), `no command-line program at ${native}; set GAUSS_NATIVE`);
    const file = path.join(scratch, 'large');
    fs.writeFileSync(file, largeSystem(600));
    assert.ok(fs.statSync(file).size >= 2e6);
    const cli = spawnSync(native, [], {
      cwd: scratch, input: 'large\n', maxBuffer: 1 << 28, env: { ...process.env, GAUSS_PROGRESS: '0' },
      timeout: kRunMs,
    });
    assert.equal(cli.error, undefined, 'the command line\'s run');
    assert.equal(cli.status, 0);
    assert.ok(cli.stdout.length > 16e6, `${cli.stdout.length} bytes of output`);

    const tab = await openPage();
    const shown = await runThroughPicker(tab, file, kLargeRunMs);
    assert.equal(shown.status, '0');
    assert.match(shown.text, /^N = 600: solved\. Largest difference in the check /);
    // The pane holds the two ends only, so the page never lays out 16 MB:
    // the fold, the head to the last line end within the first kShown bytes,
    // a line that says how many bytes are left out, and the tail from the
    // first line that begins within the last kShown bytes; all of them the
    // command line's bytes.
    const shownPane = await pane(tab);
    const kShown = await tab.page.evaluate(() => Output.kShown);
    const out = cli.stdout;
    assert.equal(shownPane.fold, `${'\n'.repeat(25)}\nInput filename: \n`);
    const head = shownPane.fold.length + shownPane.head.length;
    const tail = out.length - shownPane.tail.length;
    assertSameBytes(Buffer.from(shownPane.fold + shownPane.head, 'latin1'), out.subarray(0, head), 'the head');
    assertSameBytes(Buffer.from(shownPane.tail, 'latin1'), out.subarray(tail), 'the tail');
    assert.ok(head <= kShown && out[head - 1] === 10 && !out.subarray(head, kShown).includes(10),
      `the head ends at byte ${head}, not at the last line end within ${kShown}`);
    assert.ok(tail >= out.length - kShown && out[tail - 1] === 10 &&
              !out.subarray(out.length - kShown - 1, tail - 1).includes(10),
      `the tail begins at byte ${tail}, not at the first line within the last ${kShown}`);
    assert.equal(shownPane.gap,
      `[… ${(tail - head).toLocaleString('en')} bytes not shown here: download the output for all of it …]`);
    assert.ok(shownPane.head.length + shownPane.tail.length < 2 * kShown);
    assertSameBytes(await output(tab, 'lf', 'large-output.txt'), cli.stdout, 'the 2 MB system');
    assert.deepEqual(tab.errors, []);
    await tab.page.close();
  });

  test('shows the progress phases and cancels a run', { timeout: kTestMs }, async () => {
    const file = path.join(scratch, 'long');
    // Long enough to be cancelled well before its end on any machine.
    fs.writeFileSync(file, largeSystem(2000));
    const tab = await openPage();
    // Every label the progress bar shows, as it shows it.
    await tab.page.evaluate(() => {
      window.labels = [];
      const label = document.getElementById('progress-label');
      new MutationObserver(() => window.labels.push(label.textContent))
        .observe(label, { childList: true, characterData: true, subtree: true });
    });
    const input = await tab.page.$('#file-input');
    await input.uploadFile(file);
    // The line shows a second into the run, as on a terminal.
    await waitInPage(tab, () => window.labels.some((l) => /^[a-z ]+ \d+%$/.test(l)), kRunMs,
      'progress line with a phase and a percentage');
    assert.equal(await tab.page.$eval('#cancel', (b) => b.disabled), false);
    assert.equal(tab.page.workers().length, 1);
    await tab.page.click('#cancel');
    const cancelled = await ending(tab);
    assert.deepEqual([cancelled.status, cancelled.state, cancelled.summaryState, cancelled.label, cancelled.bar],
      ['cancelled', 'cancelled', 'cancelled', 'Cancelled', null]);
    const phases = await tab.page.evaluate(() => window.labels);
    const known = ['counting the equations', 'reading the system', 'printing the system',
      'eliminating', 'printing the triangular system', 'reading the system again', 'printing the check'];
    let before = null; // the label shown before, as a phase and its percentage
    for (const l of phases) {
      const m = /^(.*) (\d+)%$/.exec(l);
      if (!m) {
        before = null;
        continue;
      }
      assert.ok(known.includes(m[1]), `unknown phase in "${l}"`);
      const percent = Number(m[2]);
      assert.ok(percent <= 100, `"${l}"`);
      // Within a phase the percentage never falls.
      if (before && before.phase === m[1]) assert.ok(percent >= before.percent, `"${l}" after ${before.percent}%`);
      before = { phase: m[1], percent };
    }
    // The worker is ended, not merely no longer heard.
    for (let k = 0; k < 50 && tab.page.workers().length > 0; ++k) await new Promise((r) => setTimeout(r, 100));
    assert.equal(tab.page.workers().length, 0, 'the worker still runs 5 s after Cancel');
    assert.equal(await tab.page.$eval('#download', (b) => b.disabled), true);
    // The same file chosen again after Cancel runs again.
    await input.uploadFile(file);
    await waitInPage(tab, () => document.getElementById('run').dataset.state === 'running', kRunMs,
      'run of the file chosen again after Cancel');
    // The browser tells of a new worker a moment after the page starts it.
    for (let k = 0; k < 50 && tab.page.workers().length === 0; ++k) await new Promise((r) => setTimeout(r, 100));
    assert.equal(tab.page.workers().length, 1, 'no worker 5 s into the run of the file chosen again');
    await tab.page.click('#cancel');
    assert.equal((await ending(tab)).state, 'cancelled');
    assert.deepEqual(tab.errors, []);
    await tab.page.close();
  });

  test('runs a file chosen again, unchanged or changed on disk', { timeout: kTestMs }, async () => {
    const file = path.join(scratch, 'again.txt');
    const tab = await openPage();
    await tab.page.evaluate(() => {
      window.runs = 0;
      const start = gaussRunner.start;
      gaussRunner.start = (...args) => {
        ++window.runs;
        return start(...args);
      };
    });
    const contents = ['2 1 3\n1 -1 0\n', '2 1 3\n1 -1 0\n', '1 1\n', '1 x 3\n4 5 6\n'];
    for (const [k, content] of contents.entries()) {
      fs.writeFileSync(file, content);
      const shown = await runThroughPicker(tab, file);
      assert.equal(await tab.page.evaluate(() => window.runs), k + 1, `runs after choice ${k + 1}`);
      const cli = onCommandLine(content);
      assert.equal(shown.status, cli.status);
      assertSameBytes(await output(tab, 'lf', 'again-output.txt'), cli.stdout, `choice ${k + 1}`);
      const shownPane = await pane(tab);
      assertSameBytes(Buffer.from(shownPane.fold + shownPane.head, 'latin1'), cli.stdout, `choice ${k + 1} shown`);
      assert.equal(await tab.page.$eval('#file-name', (p) => p.textContent), `again.txt, ${content.length} bytes`);
    }
    assert.deepEqual(tab.errors, []);
    await tab.page.close();
  });

  test('shows each way a run ends, with what the output does not say of the file', { timeout: kTestMs }, async () => {
    const caseSystem = (name) => fs.readFileSync(path.join(caseFiles(path.join(casesDir, name)), 'system'));
    const stopped = (at, n, read) => `Reading stopped at ${at}, which no number begins with: the ` +
      `${n === 1 ? '1 equation takes' : `${n} equations take`} N·(N+1) = ${n * (n + 1)} numbers, ` +
      `${read} ${read === 1 ? 'was' : 'were'} read, and the rest of the system is zeros.`;
    const notSystem = 'Is it a system file? One equation a line: its coefficients, then its ' +
      'right-hand side, as numbers.';
    const lineNote = (line, found, n) => `Line ${line} holds ${found} numbers, where ${n} equations take ` +
      `${n + 1} a line: the numbers are read in turn, whatever their lines.`;
    // The first 8 bytes of a compiled program for Linux, then more of its
    // header, in three lines.
    const program = Buffer.from('7f454c4602010100000000000000000a02003e00010000000a' +
                                'b010400000000000400a', 'hex');
    const solvedIn = /^Solved in \d+\.\d\d s$/;
    const pivotAfter = /^No solution: a zero pivot, after \d+\.\d\d s$/;
    const table = [
      // [what, the file, state, label, notes]
      ['a system', caseSystem('general_four_equations'), 'solved', solvedIn, []],
      ['a zero pivot', caseSystem('zero_pivot'), 'zero-pivot', pivotAfter, []],
      ['16384 lines', caseSystem('too_many_equations'), 'no-memory', /^Not enough memory, after \d+\.\d\d s$/,
        ['A run takes at most 16,383 equations, one a line: this file has more lines that are not empty.']],
      ['a letter', caseSystem('letter_stops_reading'), 'zero-pivot', pivotAfter,
        [stopped('line 1, column 3, “x”', 2, 1)]],
      ['1 2 x and a line', Buffer.from('1 2 x\n3 4 5\n'), 'zero-pivot', pivotAfter,
        [stopped('line 1, column 5, “x”', 2, 2)]],
      // Text after the last entry, on a line of N+1 numbers: nothing to say.
      ['1 2 x', Buffer.from('1 2 x\n'), 'solved', solvedIn, []],
      ['a compiled program', program, 'zero-pivot', pivotAfter,
        [stopped(`line 1, column 1, “\\x7FELF\\x02\\x01\\x01${'\\x00'.repeat(8)}”`, 3, 0), notSystem]],
      // Columns count the text, with the carriage returns dropped.
      ['CR LF line ends', Buffer.from('1 2\r\n  3 ?\r\n'), 'zero-pivot', pivotAfter,
        [stopped('line 2, column 5, “?”', 2, 3), lineNote(1, 2, 2)]],
      // Past the first blocks of the file read, carriage returns in them.
      ['a letter 2 MB in', Buffer.from(`1${'\r '.repeat(1 << 20)}x\n`), 'solved', solvedIn,
        [stopped(`line 1, column ${(2 + (1 << 20)).toLocaleString('en')}, “x”`, 1, 1)]],
      // The system [1 2; 4 0] = [3 0], solvable.
      ['a ^Z', Buffer.from('1 2\n3 4\x1a5 6\n'), 'solved', solvedIn, [lineNote(1, 2, 2)]],
      // A sign alone takes an entry's place: every line holds N+1.
      ['a lone minus sign', caseSystem('lone_minus_sign'), 'solved', solvedIn, []],
    ];
    const tab = await openPage();
    for (const [what, bytes, state, label, notes] of table) {
      const file = path.join(scratch, 'ending');
      fs.writeFileSync(file, bytes);
      const shown = await runThroughPicker(tab, file);
      const cli = onCommandLine(bytes);
      assert.equal(shown.status, cli.status, what);
      assert.deepEqual([shown.state, shown.summaryState], [state, state], what);
      assert.match(shown.label, label, what);
      // A full bar for a solved run alone.
      assert.equal(shown.bar, state === 'solved' ? 100 : null, what);
      assert.deepEqual(shown.notes, notes, what);
      // The notes leave the output as it is.
      assertSameBytes(await output(tab, 'lf', 'ending-output.txt'), cli.stdout, what);
    }
    // A file changed on disk after it was chosen no longer reads.
    const file = path.join(scratch, 'changed');
    fs.writeFileSync(file, '2 1 3\n1 -1 0\n');
    await tab.page.evaluate(() => {
      const other = document.createElement('input');
      other.type = 'file';
      other.id = 'other-input';
      document.body.append(other);
    });
    await (await tab.page.$('#other-input')).uploadFile(file);
    // The browser has taken the file's size (and time) before it changes.
    assert.equal(await tab.page.$eval('#other-input', (i) => i.files[0].size), 13);
    fs.writeFileSync(file, '2 1 3\n1 -1 0\n1 1 1\n');
    await tab.page.evaluate(() => runFile(document.getElementById('other-input').files[0]));
    await waitInPage(tab, () => document.getElementById('summary').hasAttribute('data-status'), kRunMs,
      'end of the run of a file changed after it was chosen');
    const failed = await ending(tab);
    assert.deepEqual([failed.state, failed.summaryState, failed.label, failed.bar, failed.text, failed.notes],
      ['failed', 'failed', 'Failed', null, 'The browser could not read the file.',
        ['If the file changed on disk after it was chosen, choose it again.']]);
    assert.deepEqual(tab.errors, []);
    await tab.page.close();
  });

  test('folds the screen clearing and the prompt, and shows a zero pivot in a window 1000 pixels high',
    { timeout: kTestMs }, async () => {
      const tab = await openPage();
      for (const width of [900, 1280]) {
        await tab.page.setViewport({ width, height: 1000 });
        for (const name of ['zero_pivot', 'letter_stops_reading']) {
          await runThroughPicker(tab, path.join(caseFiles(path.join(casesDir, name)), 'system'));
          const shownPane = await pane(tab);
          assert.deepEqual([shownPane.foldShown, shownPane.foldOpen, shownPane.foldSummary],
            [true, false, 'Screen clearing and prompt: 26 line feeds, “Input filename: ”']);
          // The 25 line feeds of the clearing, the prompt after a line feed,
          // and the line end the typed name ends the prompt's line with.
          assert.equal(shownPane.fold, `${'\n'.repeat(25)}\nInput filename: \n`);
          const seen = await tab.page.evaluate(() => {
            const text = document.getElementById('output-head').firstChild;
            const range = document.createRange();
            const at = text.data.indexOf('Solution is not exist.');
            range.setStart(text, at);
            range.setEnd(text, at + 'Solution is not exist.'.length);
            const message = range.getBoundingClientRect();
            const paneBox = document.getElementById('output').getBoundingClientRect();
            const notes = document.getElementById('notes').getBoundingClientRect();
            return { top: message.top, bottom: message.bottom, paneTop: paneBox.top, paneBottom: paneBox.bottom,
              notes: notes.bottom, height: window.innerHeight, scrolled: window.scrollY };
          });
          assert.ok(seen.scrolled === 0 && seen.top >= seen.paneTop && seen.bottom <= seen.paneBottom &&
                    seen.bottom <= seen.height && seen.notes <= seen.height,
          `${name} at ${width} pixels: ${JSON.stringify(seen)}`);
        }
      }
      // A name that did not open gives the prompt again: the fold counts it.
      const prompts = await tab.page.evaluate((b64) => {
        const out = new Output();
        out.add(Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)));
        showOutput(out);
        return [document.querySelector('#output-fold > summary').textContent,
          document.getElementById('output-head').textContent];
      }, fs.readFileSync(path.join(casesDir, 'missing_name_then_end/stdout')).toString('base64'));
      assert.deepEqual(prompts, ['Screen clearing and prompt: 26 line feeds, “Input filename: ” 2 times', '']);
      // Opened, the fold shows its bytes.
      await tab.page.click('#output-fold > summary');
      assert.equal(await tab.page.$eval('#output-fold', (d) => d.open), true);
      assert.ok(await tab.page.$eval('#output-fold > pre', (p) => p.getBoundingClientRect().height > 100));
      assert.deepEqual(tab.errors, []);
      await tab.page.close();
    });

  test('shows a long output\'s ends from a line\'s boundary', { timeout: kTestMs }, async () => {
    const tab = await openPage();
    const kShown = await tab.page.evaluate(() => Output.kShown);
    assert.equal(kShown, 262144);
    const line = `${'x'.repeat(63)}\n`;
    const table = [
      // [what, output, head, tail]: lines of 64 bytes, so kShown ends one.
      ['lines of 64 bytes', line.repeat(10000), 262144, 640000 - 262144],
      // The last window begins with a line feed: the tail after it.
      ['a window from a line feed', line.repeat(10000) + 'x'.repeat(63), 262144, 640063 - 262144 + 1],
      ['one line', 'x'.repeat(600000), 262144, 600000 - 262144],
      ['one line and its end', `${'x'.repeat(599999)}\n`, 262144, 600000 - 262144],
    ];
    for (const [what, text, head, tail] of table) {
      const got = await tab.page.evaluate((text) => {
        const out = new Output();
        out.add(Uint8Array.from(text, (c) => c.charCodeAt(0)));
        const { fold, head, tail } = out.layout();
        return { fold: fold.end, head, tail };
      }, text);
      assert.deepEqual(got, { fold: 0, head, tail }, what);
    }
    // A small output is shown whole.
    const whole = await tab.page.evaluate(() => {
      const out = new Output();
      out.add(new Uint8Array(2 * 262144).fill(120));
      return out.layout();
    });
    assert.deepEqual([whole.head, whole.tail], [2 * 262144, 2 * 262144]);
    assert.deepEqual(tab.errors, []);
    await tab.page.close();
  });

  test('names the download after the file', { timeout: kTestMs }, async () => {
    const tab = await openPage();
    const table = [
      ['system.txt', 'system-output.txt'],
      ['system', 'system-output.txt'],
      ['my system.dat', 'my system-output.txt'],
      ['a.b.txt', 'a.b-output.txt'],
      ['.hidden', '.hidden-output.txt'],
      ['x.', 'x-output.txt'],
    ];
    for (const [name, saved] of table) assert.equal(await tab.page.evaluate((n) => outputName(n), name), saved, name);
    await tab.page.close();
  });
});
