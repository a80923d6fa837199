// What a run's output says, gathered line by line as the output arrives:
// the number of equations, and the largest gap between the two columns of
// the check (each equation's left side at the solution, its right side);
// with the exit status (gaussStatus, status.js) and what the reading of the
// file noticed, how the run ended and what the output does not say.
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

  // The summary of a finished run with its exit status and what the run's
  // reading of its file noticed (worker.js), none where it read none:
  //   { status, state, text, notes, unreadable, equations, largestDifference }
  // state is 'solved', 'zero-pivot', 'no-memory' or 'failed'; text the line
  // that says how the run ended; notes what the output does not say of the
  // file; unreadable is true where the file could not be read.
  finish(status, noticed = {}) {
    const s = { status, state: 'failed', text: '', notes: [], unreadable: false };
    if (status === gaussStatus.kCompleted) {
      s.state = 'solved';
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
    } else if (status === gaussStatus.kNoSolution) {
      s.state = 'zero-pivot';
      // The run stops after its first listing.
      s.equations = this.listingLines;
      s.text = `N = ${s.equations}: Solution is not exist (a zero pivot).`;
    } else if (status === gaussStatus.kNoMemory) {
      s.state = 'no-memory';
      s.text = this.memoryLine || 'Not enough memory for the run.';
    } else if (status === gaussStatus.kNoInput) {
      s.text = 'No file opened.';
      s.unreadable = true;
    } else if (status === gaussStatus.kReadFailed) {
      s.text = 'The second reading of the file, for the check, failed.';
      s.unreadable = true;
    } else {
      s.text = `The run ended with status ${status}.`;
    }
    s.notes = readingNotes(noticed, status, s.equations);
    return s;
  }
}

// What the output does not say of how the file was read, a sentence each,
// from what the reading noticed: where it stopped, with the entries read
// before (none: a hint), the first line of other than N+1 numbers, more
// equations than a run takes; and a system that did not fit. n is the
// count of equations where the output tells it.
function readingNotes(noticed, status, n) {
  if (noticed.tooMany) {
    return [`A run takes at most ${count(noticed.tooMany.most)} equations, one a line: this file ` +
            'has more lines that are not empty.'];
  }
  const notes = [];
  if (status === gaussStatus.kNoMemory) {
    notes.push('The system does not fit in the memory this browser gives the page.');
  }
  const stop = noticed.stop;
  if (stop) {
    const takes = n === undefined ? '' : `the ${plural(n, 'equation')} ${n === 1 ? 'takes' : 'take'} ` +
                                         `N·(N+1) = ${plural(n * (n + 1), 'number')}, `;
    notes.push(`Reading stopped at ${place(stop)}, which no number begins with: ${takes}` +
               `${count(stop.entries)} ${stop.entries === 1 ? 'was' : 'were'} read, and the rest of ` +
               'the system is zeros.');
    if (stop.entries === 0) {
      notes.push('Is it a system file? One equation a line: its coefficients, then its ' +
                 'right-hand side, as numbers.');
    }
  }
  const lines = noticed.lineCount;
  if (lines) {
    const equations = lines.expected - 1;
    notes.push(`Line ${count(lines.line)} holds ${plural(lines.found, 'number')}, where ` +
               `${plural(equations, 'equation')} ${equations === 1 ? 'takes' : 'take'} ` +
               `${count(lines.expected)} a line: the numbers are read in turn, whatever their lines.`);
  }
  return notes;
}

// line L, column C, "text", with what is not printable ASCII written as
// \xNN, as the command line's note writes it.
function place(at) {
  const shown = at.found.replace(/[^\x20-\x7e]/g,
    (c) => `\\x${c.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0')}`);
  return `line ${count(at.line)}, column ${count(at.column)}, “${shown}”`;
}

function count(n) {
  return n.toLocaleString('en');
}

function plural(n, word) {
  return `${count(n)} ${word}${n === 1 ? '' : 's'}`;
}

// As the program prints its numbers, with six decimals.
function formatGap(gap) {
  return Number.isFinite(gap) ? gap.toFixed(6) : 'infinite';
}

function capitalize(text) {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

if (typeof module === 'object') module.exports = { OutputSummary, printedNumber };
