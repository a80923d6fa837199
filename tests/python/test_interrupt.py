"""Ctrl-C during a long call: the call stops, no work runs on, and KeyboardInterrupt comes within
a fraction of a second, not when the work would have ended. Each case in a child started with
every signal at its default, at one thread and at many."""

import os
import signal
import subprocess
import sys
import time

import numpy
import pytest

import gauss

from hostile_test import as_from_a_shell
from program import python_child_env, started_program, write_dominant_system
from test_gauss import MANY

N_SOLVE = 8000  # seconds of elimination even on many threads (4 s on 15)
N_RUN = 4000    # some 750 MB of output, a second or more even on many threads
BOUND = 1.0     # seconds from the signal to KeyboardInterrupt, on a busy machine too

CHILD = r"""
import sys, time
import numpy, gauss
call, path, threads, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
if call == "solve":
    n = int(path)
    rng = numpy.random.default_rng(7)
    a = rng.random((n, n), dtype=numpy.float32) + numpy.eye(n, dtype=numpy.float32) * n
    b = rng.random(n, dtype=numpy.float32)
    work = lambda: gauss.solve(a, b, threads=threads)
elif call == "read":
    work = lambda: gauss.read(path, threads=threads)
elif call == "run":
    work = lambda: gauss.run(path, threads=threads)
else:
    work = lambda: gauss.run(path, threads=threads, output=out)
print("go", flush=True)
try:
    work()
    print("done", time.monotonic(), flush=True)
except KeyboardInterrupt:
    print("interrupted", time.monotonic(), flush=True)
"""


@pytest.fixture(scope="module")
def system_file(tmp_path_factory):
    path = str(tmp_path_factory.mktemp("interrupt") / "system.txt")
    write_dominant_system(path, N_RUN)
    return path


def program_start(path, size):
    """The first size bytes of the command line's output for the file."""
    with started_program(path) as program:
        start = program.stdout.read(size)
        program.kill()
    return start


def interrupted(call, path, threads, out="", after=0.5, ready=lambda: True):
    """Seconds from SIGINT, sent after seconds into the call once ready() holds (a minute at
    most), to KeyboardInterrupt."""
    child = subprocess.Popen(
        [sys.executable, "-c", CHILD, call, path, str(threads), out], stdout=subprocess.PIPE,
        stderr=subprocess.PIPE, text=True, preexec_fn=as_from_a_shell(),
        env=python_child_env())
    try:
        assert child.stdout.readline() == "go\n", child.stderr.read()
        limit = time.monotonic() + 60
        while not ready():
            assert time.monotonic() < limit, "the call gave no sign of its work within a minute"
            time.sleep(0.01)
        time.sleep(after)
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        stdout, stderr = child.communicate(timeout=120)
    finally:
        child.kill()
        child.wait()
    words = stdout.split()
    assert child.returncode == 0 and words[:1] == ["interrupted"], (stdout, stderr)
    return float(words[1]) - sent


@pytest.mark.parametrize("threads", [1, MANY])
def test_a_solve_stops_at_once(threads):
    assert interrupted("solve", str(N_SOLVE), threads) < BOUND


@pytest.mark.parametrize("call", ["run", "run to a file"])
@pytest.mark.parametrize("threads", [1, MANY])
def test_a_run_stops_at_once_and_what_it_wrote_stays(system_file, tmp_path, call, threads):
    path = system_file
    out = str(tmp_path / "out.txt")
    # To a file, the stop comes once its first bytes are there, however long a slow machine
    # takes to read the system: what was written must stay.
    to_file = call == "run to a file"
    ready = (lambda: os.path.exists(out) and os.path.getsize(out) > 0) if to_file else (lambda: True)
    assert interrupted(call, path, threads, out, after=0.25 if not to_file else 0.05,
                       ready=ready) < BOUND
    if call == "run to a file":
        with open(out, "rb") as f:
            written = f.read(1 << 16)
        assert written and written == program_start(path, len(written))


def test_a_call_off_the_main_thread_leaves_sigint_to_python():
    # Nothing is installed there: Python's handler stays, and the call runs to its end.
    import threading
    before = signal.getsignal(signal.SIGINT)
    result = []
    worker = threading.Thread(target=lambda: result.append(
        gauss.solve(numpy.eye(3, dtype=numpy.float32), [1, 2, 3])))
    worker.start()
    worker.join(timeout=60)
    assert not worker.is_alive()
    assert signal.getsignal(signal.SIGINT) is before
    assert result[0].tolist() == [1, 2, 3]
