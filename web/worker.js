// The worker's side of a run. The page sends one message,
//   { files: [{ name, data: Blob }], typed: String or Uint8Array }
// and the worker answers with
//   { type: 'output', bytes }      standard output, as it is written
//   { type: 'progress', phase, percent }   the run's progress: its phase
//                                  (the library's own name for it) and the
//                                  percentage done as the command line's
//                                  line shows it, null where
//                                  the phase has no amount; phase empty
//                                  where the progress is no longer current
//   { type: 'done', status, summary, seconds }   summary as summary.js
//                                  makes it, with what the run's reading
//                                  of its file noticed
//   { type: 'failed', message, name }    the module could not run at all:
//                                  the exception's words and name (a
//                                  file that no longer reads: NotReadableError)
// A worker runs once; the page makes a new one for the next run, and ends
// this one to cancel.
'use strict';

let gaussSummary = null;
const gaussNoticed = {}; // what the reading noticed, as summary.js takes it

// Called by the module for each write of standard output.
function gaussOutput(bytes) {
  gaussSummary.add(bytes);
  postMessage({ type: 'output', bytes }, [bytes.buffer]);
}

// Called by the module as the run's progress shows: its phase's name (in
// ASCII) and the percentage its line shows, -1 where the phase has no
// amount; then once it is no longer current.
function gaussProgress(phase, percent) {
  postMessage({
    type: 'progress',
    phase: latin1(phase),
    percent: percent < 0 ? null : percent,
  });
}
function gaussProgressCleared() {
  postMessage({ type: 'progress', phase: '', percent: null });
}

// Called by the module after the run with what its reading of the file
// noticed, each where it did (see worker_entry.cc).
function gaussStop(line, column, found, entries) {
  gaussNoticed.stop = { line, column, found: latin1(found), entries };
}
function gaussLineCount(line, found, expected) {
  gaussNoticed.lineCount = { line, found, expected };
}
function gaussTooMany(most) {
  gaussNoticed.tooMany = { most };
}

onmessage = async (event) => {
  try {
    const { files, typed } = event.data;
    const gauss = await createGauss();
    gauss.FS.mkdir('/run');
    gauss.FS.mount(gauss.FS.filesystems.WORKERFS, { blobs: files }, '/run');
    gauss.FS.chdir('/run');
    const input = typeof typed === 'string' ? new TextEncoder().encode(typed) : typed;
    const at = gauss._malloc(input.length + 1);
    gauss.HEAPU8.set(input, at);
    gaussSummary = new OutputSummary();
    const started = performance.now();
    const status = gauss._gauss_run(at, input.length);
    const seconds = (performance.now() - started) / 1000;
    postMessage({ type: 'done', status, summary: gaussSummary.finish(status, gaussNoticed), seconds });
  } catch (e) {
    postMessage({ type: 'failed', message: String(e && e.message ? e.message : e), name: e?.name || '' });
  }
};
