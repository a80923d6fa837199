// The percentage the worker posts for a phase's progress, without a browser:
// the progress line's rule, worked out by hand.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { test } from 'node:test';

const require = createRequire(import.meta.url);
const { progressPercent } = require('../progress.js');

test('the percentage is done·100/total rounded down, within 0 and 100', () => {
  const table = [
    [0, 7, 0], [1, 7, 14], [9, 100, 9], [199, 200, 99], [5, 5, 100], [6, 5, 100], [-1, 5, 0],
    // The largest files, a byte short of their end: never 100 before it.
    [2499999999, 2500000000, 99], [2 ** 53 - 2, 2 ** 53 - 1, 99],
    // No amount: the phase alone.
    [0, 0, null], [3, 0, null],
  ];
  for (const [done, total, percent] of table) {
    assert.equal(progressPercent(done, total), percent, `${done} of ${total}`);
  }
});
