// The summary line, from the expected outputs of the whole-run cases (and two
// made-up check blocks for what no case prints), without a browser.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);
const { OutputSummary, printedNumber } = require('../summary.js');
const cases = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../tests/e2e/cases');

function summaryOf(bytes, status, chunk = bytes.length || 1) {
  const s = new OutputSummary();
  for (let i = 0; i < bytes.length; i += chunk) s.add(bytes.subarray(i, i + chunk));
  return s.finish(status).text;
}

const expected = (name) => new Uint8Array(fs.readFileSync(path.join(cases, name, 'stdout')));

test('summarises the cases as their outputs read', () => {
  const table = [
    // The check's third line, -6.800021 against -6.800000, is furthest off.
    ['general_four_equations', 0,
      'N = 4: solved. Largest difference in the check 0.000021 (equation 3).'],
    ['sixteen_lines', 0, 'N = 2: solved. Largest difference in the check 0.000000 (equation 1).'],
    ['empty_file', 0, 'N = 0: solved.'],
    ['zero_pivot', 1, 'N = 2: Solution is not exist (a zero pivot).'],
    ['printer_inf_nan', 1, 'N = 3: Solution is not exist (a zero pivot).'],
    // +INF against +INF: no difference to speak of.
    ['infinite_solution', 0, 'N = 1: solved. No number for the difference in 1 check line(s).'],
    ['count_beyond_16_bits', 255, 'Not enough memory to allocate for 65536 equations.'],
    ['no_input', 2, 'No file opened.'],
  ];
  for (const [name, status, text] of table) {
    const bytes = expected(name);
    assert.equal(summaryOf(bytes, status), text, name);
    // However the output is cut into writes.
    assert.equal(summaryOf(bytes, status, 1), text, `${name}, a byte at a time`);
    assert.equal(summaryOf(bytes, status, 7), text, `${name}, 7 bytes at a time`);
  }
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

test('reads the printed numbers', () => {
  assert.equal(printedNumber('-6.800021'), -6.800021);
  assert.equal(printedNumber('3.'), 3);
  assert.equal(printedNumber('+INF'), Infinity);
  assert.equal(printedNumber('-INF'), -Infinity);
  assert.ok(Number.isNaN(printedNumber('-NAN')));
  assert.ok(Number.isNaN(printedNumber('INF')));
  assert.ok(Number.isNaN(printedNumber('1e5')));
});
