// What a run's output says, gathered line by line as the output arrives:
// the number of equations, and the largest gap between the two columns of
// the check (each equation's left side at the solution, its right side).
'use strict';

// More than a check line can hold: two numbers of at most 48 characters.
const kKeptPerLine = 200;

// A printed number: plain decimals, or the signed +INF, -INF, +NAN, -NAN.
function printedNumber(text) {
  const m = /^([+-])(INF|NAN)$/.exec(text);
  if (m) return m[2] === 'NAN' ? NaN : m[1] === '-' ? -Infinity : Infinity;
  return /^[+-]?\d+(\.\d*)?$/.test(text) ? Number(text) : NaN;
}

class OutputSummary {
  constructor() {
    this.listingLines = 0; // equation lines of the listings, all of them
    this.checkLines = 0;
    this.resultLines = 0;
    this.largest = -1; // the largest gap in the check, -1 before one is seen
    this.largestAt = 0; // its equation, from 1 in the file's order
    this.unordered = 0; // check lines whose gap is not a number
    this.memoryLine = '';
    this.head = ''; // the beginning of the line not yet ended
  }

  // Takes the next bytes of the output.
  add(bytes) {
    let start = 0;
    while (start < bytes.length) {
      let end = bytes.indexOf(10, start);
      const ended = end >= 0;
      if (!ended) end = bytes.length;
      // Only the beginning of a line tells what it is: a listing's long
      // lines are not decoded whole.
      const room = kKeptPerLine - this.head.length;
      if (room > 0) this.head += latin1(bytes, start, Math.min(end, start + room));
      if (ended) {
        this.line(this.head);
        this.head = '';
      }
      start = end + 1;
    }
  }

  line(text) {
    if (text.startsWith(' ')) {
      ++this.listingLines;
    } else if (text.includes('\t')) {
      ++this.checkLines;
      const [left, right] = text.split('\t');
      const gap = Math.abs(printedNumber(left) - printedNumber(right));
      if (Number.isNaN(gap)) {
        ++this.unordered;
      } else if (gap > this.largest) {
        this.largest = gap;
        this.largestAt = this.checkLines;
      }
    } else if (/^X\d+ = /.test(text)) {
      ++this.resultLines;
    } else if (text.startsWith('Not enough memory')) {
      this.memoryLine = text;
    }
  }

  // The summary of a finished run with its exit status.
  finish(status) {
    const s = { status, text: '' };
    if (status === 0) {
      s.equations = this.resultLines;
      s.text = `N = ${s.equations}: solved.`;
      if (this.checkLines > 0) {
        const parts = [];
        if (this.largest >= 0) {
          parts.push(`largest difference in the check ${formatGap(this.largest)}` +
                     ` (equation ${this.largestAt})`);
        }
        if (this.unordered > 0) parts.push(`no number for the difference in ${this.unordered} check line(s)`);
        s.text += ` ${capitalize(parts.join('; '))}.`;
      }
      s.largestDifference = this.largest;
    } else if (status === 1) {
      // The run stops after its first listing.
      s.equations = this.listingLines;
      s.text = `N = ${s.equations}: Solution is not exist (a zero pivot).`;
    } else if (status === 255) {
      s.text = this.memoryLine || 'Not enough memory for the run.';
    } else if (status === 2) {
      s.text = 'No file opened.';
    } else {
      s.text = `The run ended with status ${status}.`;
    }
    return s;
  }
}

function latin1(bytes, from, to) {
  let s = '';
  for (let i = from; i < to; i += 8192) {
    s += String.fromCharCode.apply(null, bytes.subarray(i, Math.min(to, i + 8192)));
  }
  return s;
}

// As the program prints its numbers, with six decimals.
function formatGap(gap) {
  return Number.isFinite(gap) ? gap.toFixed(6) : 'infinite';
}

function capitalize(text) {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

if (typeof module === 'object') module.exports = { OutputSummary, printedNumber };
