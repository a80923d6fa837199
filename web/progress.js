// The percentage a phase of a run has reached, by the command line's
// progress line's rule: done·100/total rounded down, within 0 and 100; null
// where the phase has no amount (total 0).
'use strict';

function progressPercent(done, total) {
  if (!(total > 0)) return null;
  return Math.min(100, Math.max(0, Math.floor((done * 100) / total)));
}

if (typeof module === 'object') module.exports = { progressPercent };
