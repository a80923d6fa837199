// The page: takes a system file, runs it in a worker, shows the progress, the
// output and its summary, and offers the output for download.
'use strict';

// A run of the program in a worker of its own (see worker.js for the
// messages): files are [{ name, data: Blob }], typed is what is typed at
// the prompt. Calls on.output, on.progress, on.done or on.failed with each
// message; cancel() ends the worker at once.
const gaussRunner = (() => {
  let url = null;
  return {
    start({ files, typed }, on) {
      if (!url) url = URL.createObjectURL(new Blob([gaussWorkerSource], { type: 'text/javascript' }));
      const worker = new Worker(url);
      let ended = false;
      const end = () => {
        ended = true;
        worker.terminate();
      };
      worker.onmessage = (event) => {
        if (ended) return;
        const m = event.data;
        if (m.type === 'done' || m.type === 'failed') end();
        if (on[m.type]) on[m.type](m);
      };
      worker.onerror = (event) => {
        if (ended) return;
        end();
        if (on.failed) on.failed({ message: event.message || 'the worker failed', name: '' });
      };
      worker.postMessage({ files, typed });
      return { cancel: end };
    },
  };
})();

// The output of one run: every chunk kept for the download, the first and
// the last part for the screen, so a large output never becomes a huge text.
class Output {
  static kShown = 256 * 1024; // at most this many bytes of each end shown

  constructor() {
    this.chunks = [];
    this.bytes = 0;
  }

  add(chunk) {
    this.chunks.push(chunk);
    this.bytes += chunk.length;
  }

  // What the screen shows, in byte offsets of the output:
  //   fold   [0, fold.end): the screen clearing (fold.clears line feeds) and
  //          the prompt for the file's name (fold.prompts times), each with
  //          the line end after it, which a person need not read
  //   head   [fold.end, head), then, where the output is larger than twice
  //          kShown, the bytes [head, tail) left out and the tail [tail,
  //          bytes); else head and tail are both bytes
  // Each end ends or begins on a line's boundary where the line is shorter
  // than kShown.
  layout() {
    const start = latin1(this.joined(0, Math.min(this.bytes, 4096)));
    const m = /^(\n*)((?:Input filename: \n?)*)/.exec(start);
    const fold = { end: m[0].length, clears: m[1].length, prompts: m[2].split('Input').length - 1 };
    const n = this.bytes;
    if (n <= 2 * Output.kShown) return { fold, head: n, tail: n };
    const first = this.joined(0, Output.kShown);
    const lastLf = first.lastIndexOf(10);
    const head = lastLf >= fold.end ? lastLf + 1 : Output.kShown;
    const from = n - Output.kShown;
    const last = this.joined(from - 1, n);
    // Where the window begins a line, all of it; else from the next line.
    const lf = last[0] === 10 ? 0 : last.indexOf(10, 1);
    const tail = lf >= 0 && lf < last.length - 1 ? from + lf : from;
    return { fold, head, tail };
  }

  // Bytes [from, to) of the output in one array.
  joined(from, to) {
    const out = new Uint8Array(to - from);
    let at = 0; // offset of the current chunk in the output
    for (const c of this.chunks) {
      const lo = Math.max(from, at);
      const hi = Math.min(to, at + c.length);
      if (lo < hi) out.set(c.subarray(lo - at, hi - at), lo - from);
      at += c.length;
      if (at >= to) break;
    }
    return out;
  }

  // The text of bytes [from, to): each byte one character.
  text(from, to) {
    return latin1(this.joined(from, to));
  }

  // The whole output as a file, its line ends LF as written or CR LF.
  blob(crlf) {
    if (!crlf) return new Blob(this.chunks, { type: 'text/plain' });
    return new Blob(this.chunks.map(withCrlf), { type: 'text/plain' });
  }
}

// The name Download gives the output of the file named name: "system.txt"
// gives "system-output.txt", "system" "system-output.txt".
function outputName(name) {
  const dot = name.lastIndexOf('.');
  const stem = dot > 0 ? name.slice(0, dot) : name;
  return `${stem || 'gauss'}-output.txt`;
}

// chunk with a CR before each LF.
function withCrlf(chunk) {
  let lines = 0;
  for (let i = chunk.indexOf(10); i >= 0; i = chunk.indexOf(10, i + 1)) ++lines;
  const out = new Uint8Array(chunk.length + lines);
  let from = 0;
  let at = 0;
  for (let i = chunk.indexOf(10); i >= 0; i = chunk.indexOf(10, i + 1)) {
    out.set(chunk.subarray(from, i), at);
    at += i - from;
    out[at++] = 13;
    out[at++] = 10;
    from = i + 1;
  }
  out.set(chunk.subarray(from), at);
  return out;
}

const page = {
  zone: document.getElementById('drop-zone'),
  input: document.getElementById('file-input'),
  fileName: document.getElementById('file-name'),
  run: document.getElementById('run'),
  progress: document.getElementById('progress'),
  progressLabel: document.getElementById('progress-label'),
  cancel: document.getElementById('cancel'),
  summary: document.getElementById('summary'),
  notes: document.getElementById('notes'),
  output: document.getElementById('output'),
  fold: document.getElementById('output-fold'),
  foldSummary: document.querySelector('#output-fold > summary'),
  foldBytes: document.querySelector('#output-fold > pre'),
  head: document.getElementById('output-head'),
  gap: document.getElementById('output-gap'),
  tail: document.getElementById('output-tail'),
  outputNote: document.getElementById('output-note'),
  download: document.getElementById('download'),
};

let current = null; // { run, output, finished, name }

function setProgress(label, percent) {
  page.progressLabel.textContent = label;
  page.progress.hidden = false;
  if (percent === null) {
    page.progress.removeAttribute('value'); // a moving bar: no amount known
  } else {
    page.progress.value = percent;
  }
}

// The run's end in state: 'solved', 'zero-pivot', 'no-memory', 'failed'
// or 'cancelled', each with its own look; label says it in words, and only
// a solved run shows a full bar.
function setEnd(state, label, summary, notes = []) {
  page.run.dataset.state = state;
  page.progressLabel.textContent = label;
  page.progress.value = state === 'solved' ? 100 : 0;
  page.progress.hidden = state !== 'solved';
  page.cancel.disabled = true;
  page.summary.textContent = summary;
  page.summary.dataset.state = state;
  page.notes.replaceChildren(...notes.map((text) => {
    const item = document.createElement('li');
    item.textContent = text;
    return item;
  }));
}

function showOutput(out) {
  const { fold, head, tail } = out.layout();
  page.fold.hidden = fold.end === 0;
  const prompts = fold.prompts === 0 ? '' : fold.prompts === 1 ? ', “Input filename: ”'
    : `, “Input filename: ” ${fold.prompts} times`;
  page.foldSummary.textContent = `Screen clearing and prompt: ${fold.clears} line feeds${prompts}`;
  page.foldBytes.textContent = out.text(0, fold.end);
  page.head.textContent = out.text(fold.end, head);
  const cut = tail > head;
  page.gap.hidden = !cut;
  page.tail.hidden = !cut;
  page.gap.textContent = cut ? `[… ${(tail - head).toLocaleString('en')} bytes not shown here: ` +
    'download the output for all of it …]' : '';
  page.tail.textContent = cut ? out.text(tail, out.bytes) : '';
  page.outputNote.textContent = cut
    ? `The output has ${out.bytes.toLocaleString('en')} bytes; its first and last lines ` +
      `(at most ${Output.kShown / 1024} KB each) are shown.`
    : '';
}

// Redraws the output pane at most a few times a second while output comes.
let drawPending = false;
function drawOutput() {
  if (drawPending) return;
  drawPending = true;
  setTimeout(() => {
    drawPending = false;
    if (current && !current.finished) showOutput(current.output);
  }, 200);
}

const kEndLabels = {
  'solved': 'Solved',
  'zero-pivot': 'No solution: a zero pivot',
  'no-memory': 'Not enough memory',
  'failed': 'Failed',
};

function runFile(file) {
  if (current && !current.finished) current.run.cancel();
  page.fileName.textContent = `${file.name}, ${file.size.toLocaleString('en')} bytes`;
  page.summary.textContent = '';
  page.notes.replaceChildren();
  const output = new Output();
  showOutput(output);
  page.download.disabled = true;
  page.cancel.disabled = false;
  page.summary.removeAttribute('data-status');
  page.summary.removeAttribute('data-state');
  page.run.dataset.state = 'running';
  setProgress('Running', null);
  const state = { output, finished: false, name: file.name };
  // The typed name is never shown, so any name does; this one has no blank
  // that would split it into two.
  const run = { files: [{ name: 'system', data: file }], typed: 'system\n' };
  state.run = gaussRunner.start(run, {
    output(m) {
      output.add(m.bytes);
      drawOutput();
    },
    progress(m) {
      if (m.phase === '') {
        setProgress('Running', null);
      } else {
        setProgress(m.percent === null ? m.phase : `${m.phase} ${m.percent}%`, m.percent);
      }
    },
    done(m) {
      state.finished = true;
      showOutput(output);
      // As a terminal leaves it: the end, with the check and the result, in view.
      page.output.scrollTop = page.output.scrollHeight;
      const s = m.summary;
      const notes = s.unreadable ? [...s.notes, kUnreadable] : s.notes;
      const took = `${s.state === 'solved' ? ' in' : ', after'} ${m.seconds.toFixed(2)} s`;
      setEnd(s.state, `${kEndLabels[s.state]}${took}`, s.text, notes);
      page.summary.dataset.status = String(m.status);
      page.download.disabled = false;
    },
    failed(m) {
      state.finished = true;
      showOutput(output);
      // A File whose file changed or went after it was chosen no longer reads.
      if (['NotReadableError', 'NotFoundError'].includes(m.name)) {
        setEnd('failed', 'Failed', 'The browser could not read the file.', [kUnreadable]);
      } else {
        setEnd('failed', 'Failed', `The run could not go on: ${m.message}`);
      }
      page.summary.dataset.status = 'failed';
    },
  });
  current = state;
}

const kUnreadable = 'If the file changed on disk after it was chosen, choose it again.';

page.input.addEventListener('change', () => {
  const file = page.input.files[0];
  // So that choosing the same file again, changed or not, runs it again.
  page.input.value = '';
  if (file) runFile(file);
});

page.cancel.addEventListener('click', () => {
  if (!current || current.finished) return;
  current.run.cancel();
  current.finished = true;
  showOutput(current.output);
  setEnd('cancelled', 'Cancelled', 'Cancelled; the output so far is shown.');
  page.summary.dataset.status = 'cancelled';
});

// What Download saves: the finished run's output with the line ends chosen,
// and its file name; null while no run has finished.
function outputFile() {
  if (!current || !current.finished) return null;
  const crlf = document.querySelector('input[name="line-ends"]:checked').value === 'crlf';
  return { blob: current.output.blob(crlf), name: outputName(current.name) };
}

page.download.addEventListener('click', () => {
  const file = outputFile();
  if (!file) return;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(file.blob);
  link.download = file.name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
});

// A file dropped anywhere on the page is taken, never opened by the browser.
for (const type of ['dragenter', 'dragover']) {
  document.addEventListener(type, (event) => {
    event.preventDefault();
    page.zone.classList.add('dragging');
  });
}
document.addEventListener('dragleave', (event) => {
  if (event.relatedTarget === null) page.zone.classList.remove('dragging');
});
document.addEventListener('drop', (event) => {
  event.preventDefault();
  page.zone.classList.remove('dragging');
  const file = event.dataTransfer.files[0];
  if (file) runFile(file);
});
