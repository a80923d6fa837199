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
        if (on.failed) on.failed({ message: event.message || 'the worker failed' });
      };
      worker.postMessage({ files, typed });
      return { cancel: end };
    },
  };
})();

// The output of one run: every chunk kept for the download, the first and
// the last part for the screen, so a large output never becomes a huge text.
class Output {
  static kShown = 256 * 1024; // bytes of each end shown

  constructor() {
    this.chunks = [];
    this.bytes = 0;
  }

  add(chunk) {
    this.chunks.push(chunk);
    this.bytes += chunk.length;
  }

  // The text for the screen: all of it, or its first and last kShown bytes
  // around a line that says how much is left out.
  text() {
    const decoder = new TextDecoder('latin1');
    if (this.bytes <= 2 * Output.kShown) return decoder.decode(this.joined(0, this.bytes));
    const head = decoder.decode(this.joined(0, Output.kShown));
    let tail = decoder.decode(this.joined(this.bytes - Output.kShown, this.bytes));
    // From a line's beginning.
    tail = tail.slice(tail.indexOf('\n') + 1);
    const left = this.bytes - Output.kShown - tail.length;
    return `${head}\n[… ${left.toLocaleString('en')} bytes not shown here: download the ` +
           `output for all of it …]\n${tail}`;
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

  // The whole output as a file, its line ends LF as written or CR LF.
  blob(crlf) {
    if (!crlf) return new Blob(this.chunks, { type: 'text/plain' });
    return new Blob(this.chunks.map(withCrlf), { type: 'text/plain' });
  }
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
  progress: document.getElementById('progress'),
  progressLabel: document.getElementById('progress-label'),
  cancel: document.getElementById('cancel'),
  summary: document.getElementById('summary'),
  output: document.getElementById('output'),
  outputNote: document.getElementById('output-note'),
  download: document.getElementById('download'),
};

let current = null; // { run, output, finished }

function setProgress(label, percent) {
  page.progressLabel.textContent = label;
  if (percent === null) {
    page.progress.removeAttribute('value'); // a moving bar: no amount known
  } else {
    page.progress.value = percent;
  }
}

function showOutput(out) {
  page.output.textContent = out.text();
  page.outputNote.textContent = out.bytes > 2 * Output.kShown
    ? `The output has ${out.bytes.toLocaleString('en')} bytes; the first and last ` +
      `${Output.kShown / 1024} KB are shown.`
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

function runFile(file) {
  if (current && !current.finished) current.run.cancel();
  page.fileName.textContent = `${file.name}, ${file.size.toLocaleString('en')} bytes`;
  page.summary.textContent = '';
  page.output.textContent = '';
  page.outputNote.textContent = '';
  page.download.disabled = true;
  page.cancel.disabled = false;
  page.summary.removeAttribute('data-status');
  setProgress('Running', null);
  const output = new Output();
  const state = { output, finished: false };
  // The typed name is never shown, so any name does; this one has no blank
  // that would split it into two.
  state.run = gaussRunner.start({ files: [{ name: 'system', data: file }], typed: 'system\n' }, {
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
      page.cancel.disabled = true;
      setProgress(`Finished in ${m.seconds.toFixed(2)} s`, 100);
      page.summary.textContent = m.summary.text;
      page.summary.dataset.status = String(m.status);
      page.download.disabled = false;
    },
    failed(m) {
      state.finished = true;
      page.cancel.disabled = true;
      setProgress('Failed', 0);
      page.summary.textContent = `The run could not go on: ${m.message}`;
      page.summary.dataset.status = 'failed';
    },
  });
  current = state;
}

page.input.addEventListener('change', () => {
  const file = page.input.files[0];
  if (file) runFile(file);
});

page.cancel.addEventListener('click', () => {
  if (!current || current.finished) return;
  current.run.cancel();
  current.finished = true;
  showOutput(current.output);
  page.cancel.disabled = true;
  setProgress('Cancelled', 0);
  page.summary.textContent = 'Cancelled; the output so far is shown.';
  page.summary.dataset.status = 'cancelled';
});

// What Download saves: the finished run's output with the line ends chosen,
// and its file name; null while no run has finished.
function outputFile() {
  if (!current || !current.finished) return null;
  const crlf = document.querySelector('input[name="line-ends"]:checked').value === 'crlf';
  return { blob: current.output.blob(crlf), name: 'gauss-output.txt' };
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
