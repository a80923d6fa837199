// The summary line and its notes, from the expected outputs of the whole-run
// cases (and made-up check blocks and readings for what no case prints),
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
const { OutputSummary, printedNumber } = require('../summary.js');
const cases = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../tests/e2e/cases');

function finished(bytes, status, chunk = bytes.length || 1, reading = null) {
  const s = new OutputSummary();
  for (let i = 0; i < bytes.length; i += chunk) s.add(bytes.subarray(i, i + chunk));
  return s.finish(status, reading);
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

test('notes what the output does not say of the reading', () => {
  const at = (line, column, text) => ({ line, column, text });
  const read = (fields) => ({ equations: 2, numbers: 6, unformed: 0, end: '', most: 16383, ...fields });
  const table = [
    // Every number read, nothing left: nothing to say.
    [gaussStatus.kCompleted, read({}), []],
    [gaussStatus.kNoSolution, read({ numbers: 1, end: 'stuck', endedAt: at(1, 3, 'x') }),
      ['Reading stopped at line 1, column 3, “x”, which no number begins with: the 2 equations ' +
       'take N·(N+1) = 6 numbers, 1 was read, and the rest of the system is zeros.']],
    // No number at all, and what stops it does not print: a compiled program.
    [gaussStatus.kNoSolution,
      read({ equations: 3, numbers: 0, end: 'stuck', endedAt: at(1, 1, '\x7fELF\x02\x01\x01\x00\x00') }),
      ['Reading stopped at line 1, column 1, “\\x7FELF\\x02\\x01\\x01\\x00\\x00”, which no number ' +
       'begins with: the 3 equations take N·(N+1) = 12 numbers, 0 were read, and the rest of the ' +
       'system is zeros.',
       'Is it a system file? One equation a line: its coefficients, then its right-hand side, ' +
       'as numbers.']],
    // The text quoted is cut after 12 characters.
    [gaussStatus.kNoSolution,
      read({ equations: 1, numbers: 0, end: 'stuck', endedAt: at(12345, 7, 'abcdefghijklm') }),
      ['Reading stopped at line 12,345, column 7, “abcdefghijkl…”, which no number begins with: ' +
       'the 1 equation takes N·(N+1) = 2 numbers, 0 were read, and the rest of the system is zeros.',
       'Is it a system file? One equation a line: its coefficients, then its right-hand side, ' +
       'as numbers.']],
    [gaussStatus.kCompleted, read({ numbers: 5, end: 'end' }),
      ['The file ends after 5 of the 6 numbers its 2 equations take: the rest of the system is zeros.']],
    [gaussStatus.kCompleted, read({ equations: 1, numbers: 2, end: 'surplus', endedAt: at(1, 5, 'x') }),
      ['The 1 equation takes N·(N+1) = 2 numbers; the rest of the file, from line 1, column 5, ' +
       '“x” on, was not read.']],
    [gaussStatus.kCompleted, read({ numbers: 5, unformed: 1, firstUnformed: at(1, 3, '-') }),
      ['The text at line 1, column 3, “-” forms no number: a zero took its place.']],
    [gaussStatus.kNoSolution,
      read({ numbers: 3, unformed: 2, end: 'end', firstUnformed: at(2, 1, '+.') }),
      ['The file ends after 3 of the 6 numbers its 2 equations take: the rest of the system is zeros.',
       '2 times the text formed no number, and a zero took its place; the first at line 2, ' +
       'column 1, “+.”.']],
    [gaussStatus.kNoMemory, read({ equations: 16384, numbers: 0 }),
      ['A run takes at most 16,383 equations, one a line: this file has 16,384 lines that are not ' +
       'empty.']],
    [gaussStatus.kNoMemory, read({ equations: 9000, numbers: 9000 * 9001 }),
      ['The system of 9,000 equations does not fit in the memory this browser gives the page.']],
  ];
  for (const [status, reading, notes] of table) {
    assert.deepEqual(finished(new Uint8Array(0), status, 1, reading).notes, notes, JSON.stringify(reading));
  }
  // Without a look at the reading (a run through the runner), no notes.
  assert.deepEqual(finished(expected('zero_pivot'), gaussStatus.kNoSolution).notes, []);
});

test('looks over the reading only of runs that read their file through', () => {
  const table = [
    ['general_four_equations', true], ['zero_pivot', true], ['too_many_equations', true],
    ['no_input', false],
  ];
  for (const [name, tells] of table) assert.equal(OutputSummary.readingTells(statusOf(name)), tells, name);
  assert.equal(OutputSummary.readingTells(gaussStatus.kReadFailed), false);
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
