// The summary line and its notes, from the expected outputs of the whole-run
// cases (and made-up check blocks and reading notes for what no case prints),
// without a browser. The exit statuses are the build's (status.js, made
// from the library's header), checked against the cases' own.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { pageDir } from './browser.mjs';

const require = createRequire(import.meta.url);
// Where web/CMakeLists.txt writes it: beside the page's folder, in the
// build's own folder for web/.
const statusScript = path.join(pageDir, '..', 'web', 'status.js');
assert.ok(fs.existsSync(statusScript), `no ${statusScript}: run tools/web`);
globalThis.gaussStatus = require(statusScript);
globalThis.latin1 = require('../latin1.js').latin1; // the worker's script before the summary
const { OutputSummary, printedNumber } = require('../summary.js');
const cases = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../tests/e2e/cases');

function finished(bytes, status, chunk = bytes.length || 1, noticed = {}) {
  const s = new OutputSummary();
  for (let i = 0; i < bytes.length; i += chunk) s.add(bytes.subarray(i, i + chunk));
  return s.finish(status, noticed);
}

const summaryOf = (bytes, status, chunk) => finished(bytes, status, chunk).text;
const expected = (name) => new Uint8Array(fs.readFileSync(path.join(cases, name, 'stdout')));
const statusOf = (name) => Number(fs.readFileSync(path.join(cases, name, 'status'), 'utf8'));

test('the statuses made from the header are those the cases end with', () => {
  const table = [
    ['kCompleted', 'general_four_equations'],
    ['kNoSolution', 'zero_pivot'],
    ['kNoInput', 'no_input'],
    ['kNoMemory', 'too_many_equations'],
  ];
  for (const [name, run] of table) assert.equal(gaussStatus[name], statusOf(run), name);
});

test('summarises the cases as their outputs read, each in its state', () => {
  const table = [
    // The check's third line, -6.800021 against -6.800000, is furthest off.
    ['general_four_equations', 'solved',
      'N = 4: solved. Largest difference in the check 0.000021 (equation 3).'],
    ['sixteen_lines', 'solved', 'N = 2: solved. Largest difference in the check 0.000000 (equation 1).'],
    ['empty_file', 'solved', 'N = 0: solved.'],
    ['zero_pivot', 'zero-pivot', 'N = 2: Solution is not exist (a zero pivot).'],
    ['printer_inf_nan', 'zero-pivot', 'N = 3: Solution is not exist (a zero pivot).'],
    // +INF against +INF: no difference to speak of.
    ['infinite_solution', 'solved', 'N = 1: solved. No number for the difference in 1 check line(s).'],
    ['count_beyond_16_bits', 'no-memory', 'Not enough memory to allocate for 65536 equations.'],
    ['too_many_equations', 'no-memory', 'Not enough memory to allocate for 16384 equations.'],
    ['no_input', 'failed', 'No file opened.'],
  ];
  for (const [name, state, text] of table) {
    const bytes = expected(name);
    const status = statusOf(name);
    assert.equal(summaryOf(bytes, status), text, name);
    assert.equal(finished(bytes, status).state, state, name);
    // However the output is cut into writes.
    assert.equal(summaryOf(bytes, status, 1), text, `${name}, a byte at a time`);
    assert.equal(summaryOf(bytes, status, 7), text, `${name}, 7 bytes at a time`);
  }
  // A read that failed is a failure the page asks to choose the file again for.
  const none = finished(expected('no_input'), statusOf('no_input'));
  assert.equal(none.unreadable, true);
  assert.equal(finished(expected('zero_pivot'), statusOf('zero_pivot')).unreadable, false);
  const again = finished(new Uint8Array(0), gaussStatus.kReadFailed);
  assert.deepEqual([again.state, again.unreadable], ['failed', true]);
  assert.equal(finished(new Uint8Array(0), 3).text, 'The run ended with status 3.');
});

test('weighs signed values, keeps the first of equal gaps, and tells infinite ones', () => {
  const run = (check) => new TextEncoder().encode(
    `\n 1\n 2\n 3\n\n${check}\nResult\nX0 = 1.000000\nX1 = 2.000000\nX2 = 3.000000\nX3 = 4.000000\n`);
  assert.equal(summaryOf(run(
    '1152921504606846980.000000\t1152921504606846976.000000\n' + // the same double
    '-0.500000\t0.500000\n' +
    '2.000000\t1.000000\n' +
    '+NAN\t1.000000\n'), 0, 5),
    'N = 4: solved. Largest difference in the check 1.000000 (equation 2); ' +
    'no number for the difference in 1 check line(s).');
  assert.equal(summaryOf(run('1.000000\t1.000000\n+INF\t-INF\n-INF\t+INF\n0.000000\t0.000000\n'), 0),
    'N = 4: solved. Largest difference in the check infinite (equation 2).');
});

test('notes what the output does not say of the reading, from what the reading noticed', () => {
  const encoded = (text) => new TextEncoder().encode(text);
  // Outputs of n equations: a zero pivot after the first listing, a solution.
  const pivoted = (n) => encoded(`\n${' +1.000000*X0 =1.000000\n'.repeat(n)}\nSolution is not exist\n`);
  const solved = (n) => encoded(`\nResult\n${Array.from({ length: n }, (_, i) => `X${i} = 1.000000\n`).join('')}`);
  const stop = (line, column, found, entries) => ({ stop: { line, column, found, entries } });
  const lineCount = (line, found, expected) => ({ lineCount: { line, found, expected } });
  const stopped = (at, rest) => `Reading stopped at ${at}, which no number begins with: ${rest}, and ` +
    'the rest of the system is zeros.';
  const notSystem = 'Is it a system file? One equation a line: its coefficients, then its ' +
    'right-hand side, as numbers.';
  const table = [
    // Nothing noticed: nothing to say.
    [gaussStatus.kCompleted, solved(4), {}, []],
    [gaussStatus.kNoSolution, pivoted(2), stop(1, 3, 'x', 1),
      [stopped('line 1, column 3, “x”', 'the 2 equations take N·(N+1) = 6 numbers, 1 was read')]],
    // No entry at all, and what stops it does not print: a compiled program.
    [gaussStatus.kNoSolution, pivoted(3), stop(1, 1, '\x7fELF\x02\x01\x01\x00\x00', 0),
      [stopped('line 1, column 1, “\\x7FELF\\x02\\x01\\x01\\x00\\x00”',
        'the 3 equations take N·(N+1) = 12 numbers, 0 were read'), notSystem]],
    // Bytes past ASCII as the command line writes them; large places grouped.
    [gaussStatus.kCompleted, solved(1), stop(12345, 7, 'abcdefghijklm\xe9\xff', 0),
      [stopped('line 12,345, column 7, “abcdefghijklm\\xE9\\xFF”',
        'the 1 equation takes N·(N+1) = 2 numbers, 0 were read'), notSystem]],
    [gaussStatus.kCompleted, solved(2), lineCount(2, 2, 3),
      ['Line 2 holds 2 numbers, where 2 equations take 3 a line: the numbers are read in turn, ' +
       'whatever their lines.']],
    [gaussStatus.kCompleted, solved(1), lineCount(1, 1, 2),
      ['Line 1 holds 1 number, where 1 equation takes 2 a line: the numbers are read in turn, ' +
       'whatever their lines.']],
    // Both, the stop first; 1,000 and more grouped.
    [gaussStatus.kNoSolution, pivoted(3), { ...stop(2, 2, 'x', 1234), ...lineCount(1, 1234, 4) },
      [stopped('line 2, column 2, “x”', 'the 3 equations take N·(N+1) = 12 numbers, 1,234 were read'),
       'Line 1 holds 1,234 numbers, where 3 equations take 4 a line: the numbers are read in turn, ' +
       'whatever their lines.']],
    // A second reading that failed: the output tells no count of equations.
    [gaussStatus.kReadFailed, new Uint8Array(0), stop(1, 3, 'x', 1),
      [stopped('line 1, column 3, “x”', '1 was read')]],
    [gaussStatus.kNoMemory, expected('too_many_equations'), { tooMany: { most: 16383 } },
      ['A run takes at most 16,383 equations, one a line: this file has more lines that are not empty.']],
    [gaussStatus.kNoMemory, encoded('\nNot enough memory to allocate for 9000 equations.\n'), {},
      ['The system does not fit in the memory this browser gives the page.']],
  ];
  for (const [status, bytes, noticed, notes] of table) {
    assert.deepEqual(finished(bytes, status, bytes.length || 1, noticed).notes, notes, JSON.stringify(noticed));
  }
  // Nothing told (a run that read no file), nothing said.
  assert.deepEqual(finished(expected('zero_pivot'), gaussStatus.kNoSolution).notes, []);
});

test('reads the printed numbers', () => {
  assert.equal(printedNumber('-6.800021'), -6.800021);
  assert.equal(printedNumber('3.'), 3);
  assert.equal(printedNumber('+INF'), Infinity);
  assert.equal(printedNumber('-INF'), -Infinity);
  assert.ok(Number.isNaN(printedNumber('-NAN')));
  assert.ok(Number.isNaN(printedNumber('INF')));
  assert.ok(Number.isNaN(printedNumber('1e5')));
});
