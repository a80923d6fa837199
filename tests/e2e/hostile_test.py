#!/usr/bin/env python3
"""Whole runs under hostile conditions: output that cannot be written, names that are not files,
memory limits, and inputs far beyond the usual. Each case checks the whole standard output, the
whole standard error and the exit status. Large inputs are made here, never kept in the
repository.

Every run starts as a shell starts it: each signal at its default and none blocked, whatever
this script's own process has (Python ignores SIGPIPE and SIGXFSZ; a harness may leave others
ignored or blocked).

usage: hostile_test.py PROGRAM [--no-memory-limits] [--read-fault SHIM]
  --no-memory-limits skips the cases under an address-space limit (sanitizer builds reserve far
  more address space than any such limit allows).
  --read-fault SHIM is the shared object (read_fault.cc) that, preloaded, makes a file's reads
  fail as a failing disk's do; without it those cases are skipped.
"""

import fcntl
import os
import random
import resource
import select
import signal
import socket
import subprocess
import sys
import tempfile
import termios
import time

TIMEOUT = 60.0  # seconds for any one run: a program that blocks fails its case, not the suite

SCREEN = b"\n" * 25
PROMPT = b"\nInput filename: "
SYSTEM = b"2 1 3\n1 -1 0\n"
# What the system 2 1 3 / 1 -1 0 gives after its name is typed.
SIXTEEN_LINES = (
    b"\n"
    b" +2.000000*X0 +1.000000*X1 =3.000000\n"
    b" +1.000000*X0 -1.000000*X1 =0.000000\n"
    b"\n"
    b" +2.000000*X0 +1.000000*X1 =3.000000\n"
    b" +0.000000*X0 -1.500000*X1 =-1.500000\n"
    b"\n"
    b" +2.000000*X0 +1.000000*X1 =3.000000\n"
    b" +1.000000*X0 -1.000000*X1 =0.000000\n"
    b"\n"
    b"3.000000\t3.000000\n"
    b"0.000000\t0.000000\n"
    b"\n"
    b"Result\n"
    b"X0 = 1.000000\n"
    b"X1 = 1.000000\n"
)
NO_SOLUTION = b"\nSolution is not exist.\n"
WRITE_FAILED = b"gauss: cannot write standard output: "


class Failure(Exception):
    pass


def as_from_a_shell(preexec=None):
    """What a child does before exec: every signal back at its default, none blocked, then
    preexec."""
    def child():
        signal.pthread_sigmask(signal.SIG_SETMASK, [])
        for s in signal.valid_signals():
            if s not in (signal.SIGKILL, signal.SIGSTOP):
                try:
                    signal.signal(s, signal.SIG_DFL)
                except (OSError, ValueError):
                    pass  # one the C library keeps for itself
        if preexec is not None:
            preexec()
    return child


def start(args, preexec_fn=None, **kw):
    """Starts the program (args), as a shell would."""
    return subprocess.Popen(args, preexec_fn=as_from_a_shell(preexec_fn), **kw)


def expect(what, actual, expected):
    if actual != expected:
        a, e = repr(actual), repr(expected)
        if len(a) > 400 or len(e) > 400:
            k = next((i for i, (x, y) in enumerate(zip(actual, expected)) if x != y),
                     min(len(actual), len(expected)))
            a = "%d bytes, from byte %d: %r" % (len(actual), k, actual[k:k + 120])
            e = "%d bytes, from byte %d: %r" % (len(expected), k, expected[k:k + 120])
        raise Failure("%s:\n  expected %s\n  actual   %s" % (what, e, a))


def listing(rows, rhs):
    """A listing of the system, formatted here with Python's own %f."""
    out = b"\n"
    for row, b in zip(rows, rhs):
        out += b"".join(b" %+f*X%d" % (v, j) for j, v in enumerate(row)) + b" =%f\n" % b
    return out


def check_and_result(sums, rhs, x):
    out = b"\n" + b"".join(b"%f\t%f\n" % (s, b) for s, b in zip(sums, rhs))
    return out + b"\nResult\n" + b"".join(b"X%d = %f\n" % (i, v) for i, v in enumerate(x))


def finish(proc, typed=None):
    """Types what is left to type, and takes the rest of the output and errors, within the
    time allowed."""
    try:
        return proc.communicate(typed, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.communicate()
        raise Failure("the program did not end within %d s" % TIMEOUT)


def read_prompt(proc):
    """What the program writes up to its first prompt, within the time allowed."""
    got = b""
    fd = proc.stdout.fileno()
    while not got.endswith(PROMPT):
        ready, _, _ = select.select([fd], [], [], TIMEOUT)
        data = os.read(fd, 4096) if ready else b""
        if not data:
            raise Failure("no prompt; output %r" % got[-200:])
        got += data
    return got


class Context:
    def __init__(self, program, directory, read_fault=None):
        self.program = program
        self.dir = directory
        self.read_fault = read_fault

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def run(self, typed, stdout=subprocess.PIPE, preexec=None, env=None):
        """Runs the program with typed on standard input; returns status, output, errors."""
        proc = start([self.program], cwd=self.dir, stdin=subprocess.PIPE, stdout=stdout,
                     stderr=subprocess.PIPE, preexec_fn=preexec, env=env)
        out, err = finish(proc, typed)
        return proc.returncode, out, err

    def expect_run(self, typed, output, status, errors=b"", **kw):
        got_status, got_out, got_err = self.run(typed, **kw)
        expect("standard output", got_out, output)
        expect("standard error", got_err, errors)
        expect("exit status", got_status, status)


# --- Output that cannot be written ------------------------------------------------------------

def full_device(c):
    for threads in THREAD_SETTINGS:
        with open("/dev/full", "wb") as full:
            c.expect_run(b"system\n", None, 3, WRITE_FAILED + b"No space left on device\n",
                         stdout=full, env=thread_env(threads))


def closed_output(c):
    for threads in THREAD_SETTINGS:
        c.expect_run(b"system\n", None, 3, WRITE_FAILED + b"Bad file descriptor\n",
                     stdout=None, preexec=lambda: os.close(1), env=thread_env(threads))


def closed_input_and_errors(c):
    """A closed standard input reads as empty; a closed standard error takes the message."""
    for threads in THREAD_SETTINGS:
        proc = start([c.program], cwd=c.dir, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                     preexec_fn=lambda: os.close(0), env=thread_env(threads))
        out, _ = finish(proc)
        expect("output", out, SCREEN + PROMPT)
        expect("status", proc.returncode, 2)
        with open("/dev/full", "wb") as full:
            proc = start([c.program], cwd=c.dir, stdin=subprocess.PIPE, stdout=full,
                         preexec_fn=lambda: os.close(2), env=thread_env(threads))
            finish(proc, b"system\n")
        expect("status", proc.returncode, 3)


def broken_pipe(c, ignored):
    for threads in THREAD_SETTINGS:
        r, w = os.pipe()
        os.close(r)  # the reader is gone before anything is written
        preexec = (lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)) if ignored else None
        try:
            status, _, err = c.run(b"system\n", stdout=w, preexec=preexec,
                                   env=thread_env(threads))
        finally:
            os.close(w)
        expect("standard error", err, b"")
        expect("exit status", status, 3 if ignored else -signal.SIGPIPE)


def broken_pipe_ignored(c):
    broken_pipe(c, True)


def broken_pipe_default(c):
    broken_pipe(c, False)


def reader_leaves_mid_run(c):
    """The reader takes the prompt and goes; the run ends at its next write, quietly."""
    n = 300
    c.write("big", b"".join(b"%s %d\n" % (b" ".join(b"1" if j == i else b"0" for j in range(n)), i)
                             for i in range(n)))
    for threads in THREAD_SETTINGS:
        proc = start([c.program], cwd=c.dir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                     stderr=subprocess.PIPE, env=thread_env(threads),
                     preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
        try:
            read_prompt(proc)
            proc.stdout.close()
            proc.stdout = None
            _, err = finish(proc, b"big\n")
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        expect("standard error, threads %s" % threads, err, b"")
        expect("exit status, threads %s" % threads, proc.returncode, 3)


def file_size_limit(c):
    """ulimit -f, SIGXFSZ at its default as a shell leaves it: the failed write's status and
    line, not the signal."""
    limit = 100
    for threads in THREAD_SETTINGS:
        with open(c.path("out"), "wb") as out:
            c.expect_run(b"system\n", None, 3, WRITE_FAILED + b"File too large\n", stdout=out,
                         preexec=size_limited(limit), env=thread_env(threads))
        with open(c.path("out"), "rb") as f:
            expect("what was written", f.read(), (SCREEN + PROMPT + SIXTEEN_LINES)[:limit])


def signals_as_from_a_shell(c):
    """The runs here start with no signal ignored or blocked, and the program itself ignores
    SIGXFSZ alone, so a write past ulimit -f is a failed write."""
    proc = start([c.program], cwd=c.dir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                 stderr=subprocess.PIPE)
    try:
        read_prompt(proc)
        with open("/proc/%d/status" % proc.pid) as f:
            masks = dict(line.split(":\t") for line in f if line.startswith(("SigIgn", "SigBlk")))
        finish(proc, b"system\n")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    expect("ignored", int(masks["SigIgn"], 16), 1 << (signal.SIGXFSZ - 1))
    expect("blocked", int(masks["SigBlk"], 16), 0)


# --- Output to a regular file, on one thread and on many -------------------------------------

def file_system(n):
    """An identity with a 1 under the first pivot, as a file, and the whole output of its run:
    listings of many groups of rows each."""
    rows, rhs, tri_rows, tri_rhs, x = identity_with_one_below(n)
    text = b"".join(b" ".join(b"%g" % v for v in row) + b" %g\n" % b for row, b in zip(rows, rhs))
    output = (SCREEN + PROMPT + listing(rows, rhs) + listing(tri_rows, tri_rhs)
              + listing(rows, rhs) + check_and_result(rhs, rhs, x))
    return text, output


def file_run(c, threads, opening, before=b"", preexec=None, stderr_too=False):
    """Runs the "big" system with standard output on the file "out", which holds before and is
    opened with opening; returns status, the file's bytes and standard error."""
    c.write("out", before)
    with open(c.path("out"), opening) as out:
        proc = start([c.program], cwd=c.dir, stdin=subprocess.PIPE, stdout=out,
                     stderr=out if stderr_too else subprocess.PIPE, preexec_fn=preexec,
                     env=thread_env(threads))
        _, err = finish(proc, b"big\n")
    with open(c.path("out"), "rb") as f:
        return proc.returncode, f.read(), err or b""


def regular_files(c):
    """A new file, one opened for appending after what it holds, one that holds more than is
    written (a writer in order leaves the rest), and one that standard error shares: each holds
    exactly the bytes of the run, on every thread count."""
    text, output = file_system(300)
    c.write("big", text)
    older = b"older line\n"
    longer = b"Z" * (len(output) + 1000)
    for threads in THREAD_SETTINGS:
        for what, opening, before, expected, stderr_too in (
                ("a new file", "wb", b"", output, False),
                ("appending", "ab", older, older + output, False),
                ("a longer file", "r+b", longer, output + longer[len(output):], False),
                ("standard error on it too", "wb", b"", output, True)):
            status, got, err = file_run(c, threads, opening, before, stderr_too=stderr_too)
            what = "%s, threads %s" % (what, threads)
            expect("file, " + what, got, expected)
            expect("errors, " + what, err, b"")
            expect("status, " + what, status, 0)


def size_limited(limit):
    return lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))


def file_size_limit_mid_listing(c):
    """A file size limit met in the middle of each listing and of the check: the file holds
    exactly the run's bytes up to the limit, on every thread count."""
    text, output = file_system(300)
    c.write("big", text)
    first = len(SCREEN + PROMPT)
    third = output.rindex(b"\n\n", 0, len(output) - 300 * 30)  # before the check
    for limit in (first + 100003, len(output) // 2 + 12345, third - 7, len(output) - 5000):
        for threads in THREAD_SETTINGS:
            status, got, err = file_run(c, threads, "wb", preexec=size_limited(limit))
            what = "limit %d, threads %s" % (limit, threads)
            expect("file, " + what, got, output[:limit])
            expect("errors, " + what, err, WRITE_FAILED + b"File too large\n")
            expect("status, " + what, status, 3)


def full_file_system(c):
    """A file system that fills in the middle of the run: the file holds a prefix of the run's
    bytes, as far as a writer in order gets on that file system, on every thread count.
    Skipped where no file system can be mounted here."""
    text, output = file_system(300)
    c.write("big", text)
    mount_point = c.path("small")
    os.mkdir(mount_point)
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", mount_point],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    if not mounted:
        print("skipped: full_file_system (no tmpfs can be mounted)")
        return
    try:
        first = None
        for threads in THREAD_SETTINGS:
            out = os.path.join(mount_point, "out")
            with open(out, "wb") as f:
                proc = start([c.program], cwd=c.dir, stdin=subprocess.PIPE, stdout=f,
                             stderr=subprocess.PIPE, env=thread_env(threads))
                _, err = finish(proc, b"big\n")
            with open(out, "rb") as f:
                got = f.read()
            os.remove(out)
            what = "threads %s" % threads
            expect("errors, " + what, err, WRITE_FAILED + b"No space left on device\n")
            expect("status, " + what, proc.returncode, 3)
            if not got or not output.startswith(got) or len(got) > 2 << 20:
                raise Failure("%s: %d bytes, not a prefix of the run's %d within 2 MiB"
                              % (what, len(got), len(output)))
            if first is None:
                first = got
            expect("file against one thread's, " + what, got, first)
    finally:
        subprocess.run(["umount", mount_point])


# --- Names that are not files ----------------------------------------------------------------

def not_regular(name):
    """The line a typed name that is no regular file gets before the prompt comes again."""
    return b"gauss: cannot open '%s': not a regular file\n" % name


def fifo_without_writer(c):
    os.mkfifo(c.path("fifo"))
    c.expect_run(b"fifo\nsystem\n", SCREEN + PROMPT * 2 + SIXTEEN_LINES, 0, not_regular(b"fifo"))


def fifo_with_writer(c):
    os.mkfifo(c.path("fifo"))
    fd = os.open(c.path("fifo"), os.O_RDWR)  # a writer that never closes
    try:
        os.write(fd, SYSTEM)
        c.expect_run(b"fifo system\n", SCREEN + PROMPT * 2 + SIXTEEN_LINES, 0,
                     not_regular(b"fifo"))
    finally:
        os.close(fd)


def socket_name(c):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        s.bind(c.path("sock"))
        s.listen(1)
        c.expect_run(b"sock system\n", SCREEN + PROMPT * 2 + SIXTEEN_LINES, 0,
                     not_regular(b"sock"))
    finally:
        s.close()


def terminal_name(c):
    master, slave = os.openpty()
    try:
        name = os.ttyname(slave).encode()
        c.expect_run(name + b" system\n", SCREEN + PROMPT * 2 + SIXTEEN_LINES, 0,
                     not_regular(name))
    finally:
        os.close(master)
        os.close(slave)


def devices(c):
    """/dev/null is an empty system; a device that never ends is refused."""
    c.expect_run(b"/dev/null\n", SCREEN + PROMPT + b"\n\n\n\n\nResult\n", 0)
    c.expect_run(b"/dev/zero /dev/urandom system\n", SCREEN + PROMPT * 3 + SIXTEEN_LINES, 0,
                 not_regular(b"/dev/zero") + not_regular(b"/dev/urandom"))


# --- The file changed or replaced between its two readings -----------------------------------

def writing_to_pipe(pid):
    """Whether a thread of the process waits in a write to a full pipe, or (where its output
    is non-blocking) in the poll for room in it."""
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/wchan" % (pid, task)) as f:
                wchan = f.read().strip()  # anon_pipe_write on newer kernels
                if wchan.endswith("pipe_write") or "poll" in wchan:
                    return True
        except OSError:
            pass  # the thread has ended
    return False


def stalled_at_first_listing(c, n, rows, rhs, change, preexec=None, options=(), env=None,
                             stderr=subprocess.PIPE):
    """Runs the system (n > 60, so its first listing overfills the pipe and the program waits
    in that write, its first reading done), calls change() while it waits, then takes the rest."""
    c.write("system", b"".join(b" ".join(b"%g" % v for v in row) + b" %g\n" % b
                               for row, b in zip(rows, rhs)))
    proc = start([c.program, *options], cwd=c.dir, stdin=subprocess.PIPE,
                 stdout=subprocess.PIPE, stderr=stderr, preexec_fn=preexec, env=env)
    try:
        fd = proc.stdout.fileno()
        got = read_prompt(proc)
        proc.stdin.write(b"system\n")
        proc.stdin.close()
        deadline = time.monotonic() + TIMEOUT
        pending = bytearray(4)
        while True:
            # Full: a thread of the program waits in its write to the pipe, which holds
            # some of the listing (it fills by pages, so seldom to its nominal capacity).
            fcntl.ioctl(fd, termios.FIONREAD, pending)
            if int.from_bytes(pending, sys.byteorder) > 0 and writing_to_pipe(proc.pid):
                break
            if time.monotonic() > deadline:
                raise Failure("the first listing never filled the pipe")
            time.sleep(0.01)
        change()
        proc.stdin = None  # closed already
        out, err = finish(proc)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    return proc.returncode, got + out, err or b""


def identity_with_one_below(n):
    """The identity with a 1 under the first pivot, right-hand sides 1 to n: elimination
    subtracts equation 0 from equation 1 exactly, and x = 1, 1, 3, 4, ..., n."""
    rows = [[1.0 if j == i else 0.0 for j in range(n)] for i in range(n)]
    rows[1][0] = 1.0
    rhs = [float(i + 1) for i in range(n)]
    tri_rows = [list(r) for r in rows]
    tri_rows[1][0] = 0.0
    tri_rhs = list(rhs)
    tri_rhs[1] = 1.0
    x = list(tri_rhs)
    return rows, rhs, tri_rows, tri_rhs, x


def changed_between_readings(c):
    n = 80
    rows, rhs, tri_rows, tri_rhs, x = identity_with_one_below(n)
    # Twice the identity, and more lines than before: the old N still holds.
    new_rows = [[2.0 if j == i else 0.0 for j in range(n)] for i in range(n + 5)]
    new_rhs = [2.0 * (i + 1) for i in range(n + 5)]

    def change():
        c.write("system.new", b"".join(b" ".join(b"%g" % v for v in row) + b" %g\n" % b
                                       for row, b in zip(new_rows, new_rhs)))
        os.replace(c.path("system.new"), c.path("system"))

    status, out, err = stalled_at_first_listing(c, n, rows, rhs, change)
    expected = (SCREEN + PROMPT + listing(rows, rhs) + listing(tri_rows, tri_rhs)
                + listing(new_rows[:n], new_rhs[:n])
                + check_and_result([2.0 * v for v in x], new_rhs[:n], x))
    expect("standard output", out, expected)
    expect("standard error", err, b"")
    expect("exit status", status, 0)


def replaced_by_fifo(c):
    """A FIFO in its place at the second reading counts as a file that no longer opens."""
    n = 80
    rows, rhs, tri_rows, tri_rhs, x = identity_with_one_below(n)

    def change():
        os.remove(c.path("system"))
        os.mkfifo(c.path("system"))

    status, out, err = stalled_at_first_listing(c, n, rows, rhs, change)
    expected = (SCREEN + PROMPT + listing(rows, rhs) + listing(tri_rows, tri_rhs) * 2
                + check_and_result(x, tri_rhs, x))
    expect("standard output", out, expected)
    expect("standard error", err, b"")
    expect("exit status", status, 0)


def non_blocking_streams(c):
    """Standard input and output that another process made non-blocking: the program waits
    for them instead of taking their EAGAIN for a failure."""
    n = 80
    rows, rhs, tri_rows, tri_rhs, x = identity_with_one_below(n)

    def preexec():
        for fd in (0, 1):
            fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)

    status, out, err = stalled_at_first_listing(c, n, rows, rhs, lambda: None, preexec)
    expected = (SCREEN + PROMPT + listing(rows, rhs) + listing(tri_rows, tri_rhs)
                + listing(rows, rhs) + check_and_result(rhs, rhs, x))
    expect("standard output", out, expected)
    expect("standard error", err, b"")
    expect("exit status", status, 0)


def progress_reader_gone(c):
    """--progress always, standard error a pipe whose reader has gone: once the run has taken
    more than a second (it waits on its full output pipe), the progress line's write fails;
    that ends the progress line, not the run, on every thread count."""
    n = 300
    rows, rhs, tri_rows, tri_rhs, x = identity_with_one_below(n)
    expected = (SCREEN + PROMPT + listing(rows, rhs) + listing(tri_rows, tri_rhs)
                + listing(rows, rhs) + check_and_result(rhs, rhs, x))
    for threads in THREAD_SETTINGS:
        r, w = os.pipe()
        os.close(r)
        try:
            status, out, _ = stalled_at_first_listing(
                c, n, rows, rhs, lambda: time.sleep(1.5), options=["--progress", "always"],
                env=thread_env(threads), stderr=w)
        finally:
            os.close(w)
        what = "threads %s" % threads
        expect("standard output, " + what, out, expected)
        expect("exit status, " + what, status, 0)


def read_faults(c):
    """A disk that fails (the preloaded shim): a failed read is no end of the file. At the
    first reading of a file named, status 66 and its line; at the second, the two listings
    already written, then status 74 and its line, with nothing made of a mix of values; typed,
    a name whose first reading fails brings the prompt again. At the first read and in the
    middle, small files and one read in parts, on every thread count."""
    if c.read_fault is None:
        print("skipped: read_faults (no --read-fault)")
        return
    first_two = listing([[2.0, 1.0], [1.0, -1.0]], [3.0, 0.0]) + listing([[2.0, 1.0], [0.0, -1.5]],
                                                                        [3.0, -1.5])
    # 2 1 3 / 1 -1 0 with 3 MiB of blanks in its first line: a reading in parts, at offsets.
    c.write("wide", b"2 1" + b" " * (3 << 20) + b"3\n1 -1 0\n")
    cannot_open = b"gauss: cannot open '%s': Input/output error\n"
    cannot_read = b"gauss: cannot read '%s' again: Input/output error\n"
    cases = []
    for name, offsets in ((b"system", (0, 5)), (b"wide", (0, 2 << 20))):
        for offset in offsets:
            cases += [([b"-q", name], name, 1, offset, b"", b"", 66, cannot_open % name),
                      ([b"-q", name], name, 2, offset, b"", first_two, 74, cannot_read % name),
                      ([], name, 1, offset, name + b" copy\n", SCREEN + PROMPT * 2 + SIXTEEN_LINES,
                       0, cannot_open % name)]
    c.write("copy", SYSTEM)
    for threads in THREAD_SETTINGS:
        for args, name, opening, offset, typed, output, status, errors in cases:
            env = thread_env(threads)
            env.update(LD_PRELOAD=c.read_fault, GAUSS_FAULT_PATH=name.decode(),
                       GAUSS_FAULT_OPENING=str(opening), GAUSS_FAULT_OFFSET=str(offset),
                       ASAN_OPTIONS=env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0")
            proc = start([c.program.encode(), *args], cwd=c.dir, stdin=subprocess.PIPE,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
            out, err = finish(proc, typed)
            what = "%r, opening %d fails from byte %d, threads %s" % (args, opening, offset, threads)
            expect("standard output, " + what, out, output)
            expect("standard error, " + what, err, errors)
            expect("exit status, " + what, proc.returncode, status)


# --- Inputs far beyond the usual -------------------------------------------------------------

def binary_garbage(c):
    """High bytes without a line end: one equation whose numbers all fail, a zero pivot."""
    rng = random.Random(10)
    garbage = bytes(rng.randrange(0x80, 0x100) for _ in range(100000))
    c.write("garbage", garbage)
    # The note shows the first 16 bytes of the word it stopped at, each as \xHH.
    shown = b"".join(b"\\x%02X" % v for v in garbage[:16])
    c.expect_run(b"garbage\n", SCREEN + PROMPT + listing([[0.0]], [0.0]) + NO_SOLUTION, 1,
                 b"gauss: 'garbage' line 1, column 1: reading stopped at '" + shown
                 + b"', not a number; the rest of the system is zeros\n")


def nul_bytes(c):
    """A NUL is content that cannot begin a number: b[1] misses its 0, so it is 0 at first and
    keeps the solver's -1.5 at the second reading."""
    c.write("nul", b"2 1 3\n1 -1\0 0\n")
    rows, rhs = [[2.0, 1.0], [1.0, -1.0]], [3.0, 0.0]
    c.expect_run(b"nul\n", SCREEN + PROMPT + listing(rows, rhs)
                 + listing([[2.0, 1.0], [0.0, -1.5]], [3.0, -1.5]) + listing(rows, [3.0, -1.5])
                 + check_and_result([3.0, 0.0], [3.0, -1.5], [1.0, 1.0]), 0,
                 b"gauss: 'nul' line 2, column 5: reading stopped at '\\x00', not a number;"
                 b" the rest of the system is zeros\n")


def fifty_megabyte_line(c):
    """One line of 50 MB: blanks and tabs around its two numbers, more numbers after them."""
    half = 25 * 1000 * 1000
    c.write("line", b" " * half + b"2" + b"\t" * half + b"6 7 8 9")
    c.expect_run(b"line\n", SCREEN + PROMPT + listing([[2.0]], [6.0]) * 3
                 + check_and_result([6.0], [6.0], [3.0]), 0,
                 b"gauss: 'line' line 1 holds 5 numbers; 1 equation takes 2 a line\n")


def ten_thousand_digits(c):
    """2.000... and 0.000...1 of 10,000 digits each: 2 and a zero."""
    c.write("digits", b"2." + b"0" * 9998 + b" 0." + b"0" * 9997 + b"1 6\n0 1 2\n")
    rows, rhs = [[2.0, 0.0], [0.0, 1.0]], [6.0, 2.0]
    c.expect_run(b"digits\n", SCREEN + PROMPT + listing(rows, rhs) * 3
                 + check_and_result([6.0, 2.0], rhs, [3.0, 2.0]), 0)


def thousand_digit_exponents(c):
    """Exponents of 1,000 digits: leading zeros count for nothing, a huge one is infinite
    or zero."""
    c.write("exps", b"1e" + b"0" * 999 + b"1 5e-" + b"9" * 1000 + b" 2e+" + b"0" * 999 + b"2\n"
            b"0 1 " + b"3e" + b"0" * 1000 + b"\n")
    rows, rhs = [[10.0, 0.0], [0.0, 1.0]], [200.0, 3.0]
    c.expect_run(b"exps\n", SCREEN + PROMPT + listing(rows, rhs) * 3
                 + check_and_result([200.0, 3.0], rhs, [20.0, 3.0]), 0)
    c.write("inf", b"1 1e+" + b"9" * 1000 + b"\n")
    inf = (b"\n +1.000000*X0 =+INF\n" * 3 + b"\n+INF\t+INF\n\nResult\nX0 = +INF\n")
    c.expect_run(b"inf\n", SCREEN + PROMPT + inf, 0)


def files_past_4_gib(c):
    """A file of more than 4 GiB opens and reads as any other on every build, 32-bit ones
    included: its system, then a Ctrl-Z, then a hole that reads as NUL bytes (sparse, so it
    takes no room)."""
    with open(c.path("huge"), "wb") as f:
        f.write(SYSTEM + b"\x1a")
        f.truncate(5 << 30)
    for threads in THREAD_SETTINGS:
        c.expect_run(b"huge\n", SCREEN + PROMPT + SIXTEEN_LINES, 0, env=thread_env(threads))


def unusual_names(c):
    """Names of non-ASCII bytes, UTF-8 or not, and of 4,000 characters, open as any other."""
    for name in ("syst\u00e8me-\u00fc.txt".encode(), b"\xff\xfe\x80name"):
        c.write(name.decode("utf-8", "surrogateescape"), SYSTEM)
        c.expect_run(name + b"\n", SCREEN + PROMPT + SIXTEEN_LINES, 0)
    # 19 directories of 200 characters and a file name: 4,000 characters in all.
    parts = [b"d%d" % k + b"x" * (197 if k < 10 else 196) for k in range(19)]
    long_dir = b"/".join(parts)
    os.makedirs(os.path.join(c.dir.encode(), long_dir))
    long_name = long_dir + b"/" + b"s" * (4000 - len(long_dir) - 1)
    expect("name length", len(long_name), 4000)
    with open(os.path.join(c.dir.encode(), long_name), "wb") as f:
        f.write(SYSTEM)
    c.expect_run(long_name + b"\n", SCREEN + PROMPT + SIXTEEN_LINES, 0)
    missing = long_dir + b"/" + b"m" * (4000 - len(long_dir) - 1)
    too_long = b"n" * 5000
    c.expect_run(missing + b" " + too_long + b"\nsystem\n", SCREEN + PROMPT * 3 + SIXTEEN_LINES, 0,
                 b"gauss: cannot open '%s': No such file or directory\n" % missing
                 + b"gauss: cannot open '%s': File name too long\n" % too_long)


# --- Memory limits ---------------------------------------------------------------------------

# Threads the memory cases run with: one, a few, and what the machine has (no setting).
THREAD_SETTINGS = ["1", "3", None]


def thread_env(threads):
    env = dict(os.environ)
    env.pop("GAUSS_THREADS", None)
    if threads is not None:
        env["GAUSS_THREADS"] = threads
    return env


def limited_run(c, margin_kib, typed_after_prompt, threads="1"):
    """Starts the program, waits for its prompt, limits its address space to what it has then
    plus margin_kib, types what follows, and returns status, output after the screen and the
    first prompt, and errors."""
    proc = start([c.program], cwd=c.dir, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                 stderr=subprocess.PIPE, env=thread_env(threads))
    try:
        expect("screen", read_prompt(proc), SCREEN + PROMPT)
        with open("/proc/%d/status" % proc.pid) as f:
            vm_kib = next(int(line.split()[1]) for line in f if line.startswith("VmSize:"))
        limit = (vm_kib + margin_kib) * 1024
        resource.prlimit(proc.pid, resource.RLIMIT_AS, (limit, limit))
        out, err = finish(proc, typed_after_prompt)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    return proc.returncode, out, err


def memory_at_the_store(c):
    n = 4096  # a store of 64 MiB, far beyond the margin; the read block fits
    c.write("big", b"1\n" * n)
    for threads in THREAD_SETTINGS:
        status, out, err = limited_run(c, 16 * 1024, b"big\n", threads)
        expect("output, threads %s" % threads, out,
               b"\nNot enough memory to allocate for %d equations.\n" % n)
        expect("errors", err, b"")
        expect("status", status, 255)


def memory_at_the_read_block(c):
    for threads in THREAD_SETTINGS:
        status, out, err = limited_run(c, 512, b"system\n", threads)  # the 1 MiB block does not fit
        expect("output, threads %s" % threads, out, b"")
        expect("errors", err, b"")
        expect("status", status, 255)


def memory_at_the_typed_name(c):
    """A word of 64 MiB under a limit of 8 MiB: its prefix is kept, the rest consumed."""
    for threads in THREAD_SETTINGS:
        status, out, err = limited_run(c, 8 * 1024, b"n" * (64 << 20) + b"\nsystem\n", threads)
        expect("output, threads %s" % threads, out, PROMPT + SIXTEEN_LINES)
        # The kept prefix, on one line.
        kept = err[len(b"gauss: cannot open '"):-len(b"': File name too long\n")]
        expect("errors, threads %s" % threads,
               err == b"gauss: cannot open '" + kept + b"': File name too long\n"
               and kept.strip(b"n") == b"" and len(kept) > 0, True)
        expect("status", status, 0)


def dominant_system(n, seed):
    """A system of n equations whose elimination meets no zero pivot, in short decimals over
    many lines of the file (more than one chunk of the split reading)."""
    rng = random.Random(seed)
    lines = []
    for i in range(n):
        row = [rng.randint(-999, 999) / 100 for _ in range(n + 1)]
        row[i] = 20.0 * n
        lines.append(" ".join("%g" % v for v in row))
    return ("\n".join(lines) + "\n").encode()


def least(holds, low, high, within):
    """The least value above low that holds(value) is true for, to within `within`: holds is
    false up to some value and true from it on, and true at high."""
    while high - low > within:
        mid = (low + high) // 2
        if holds(mid):
            high = mid
        else:
            low = mid
    return high


def completed_under_limit(what, result, full, n):
    """Whether a run of n equations under an address-space limit, its (status, output, errors),
    completed with the unlimited run's output full (True) or ended short of memory as it may
    (False): status 255 after a prefix of full, or the store's message where the store does not
    fit. Anything else fails, an end by a signal or errors among it."""
    status, out, err = result
    if status < 0 or err:
        raise Failure("%s: status %d, errors %r" % (what, status, err[:300]))
    if status == 0:
        expect(what, out, full)
        return True
    expect("status, " + what, status, 255)
    store_message = b"\nNot enough memory to allocate for %d equations.\n" % n
    if out != store_message and not full.startswith(out):
        expect("a prefix, " + what, out, full[:len(out)])
    return False


def limit_sweep(c, n, seed):
    """Under an address-space limit around the least a one-thread run completes in, a run on
    many threads ends as the unlimited run does, or with status 255 after a prefix of it (the
    store's message where the store does not fit), and never by a signal; and where the run on
    one thread completes, so does every run on more."""
    c.write("sys", dominant_system(n, seed))
    status, full, err = limited_run(c, 1 << 22, b"sys\n")
    expect("unlimited status", status, 0)

    def completes(margin, threads):
        return completed_under_limit("N=%d, margin %d KiB, threads %s" % (n, margin, threads),
                                     limited_run(c, margin, b"sys\n", threads), full, n)

    # The least margin a one-thread run completes in, to 64 KiB.
    low, high = 0, 256 * 1024
    if not completes(high, "1"):
        raise Failure("N=%d does not complete on one thread within %d KiB" % (n, high))
    high = least(lambda margin: completes(margin, "1"), low, high, 64)
    for margin in sorted({max(0, high + d) for d in (-4096, -1024, -256, -64, 0, 64, 256, 1024,
                                                      4096, 16384, 65536)}):
        one = completes(margin, "1")
        for threads in THREAD_SETTINGS[1:]:
            many = completes(margin, threads)
            if one and not many:
                raise Failure("N=%d, margin %d KiB: one thread completes, %s do not"
                              % (n, margin, threads or "all"))


def memory_sweep_small(c):
    limit_sweep(c, 400, 1)


def memory_sweep_large(c):
    limit_sweep(c, 1500, 2)


def limit_from_the_start(c):
    """ulimit -v as a shared machine sets it, before the program starts: on every thread count
    the unlimited run's bytes."""
    c.write("sys", dominant_system(1500, 3))
    full = None
    for limit_kib in (None, 1000000, 500000, 300000, 100000):
        for threads in THREAD_SETTINGS:
            def preexec(limit=limit_kib):
                if limit is not None:
                    resource.setrlimit(resource.RLIMIT_AS, (limit * 1024, limit * 1024))
            status, out, err = c.run(b"sys\n", preexec=preexec, env=thread_env(threads))
            what = "ulimit -v %s, threads %s" % (limit_kib, threads)
            expect("status, " + what, status, 0)
            expect("errors, " + what, err, b"")
            if full is None:
                full = out
            expect(what, out, full)


CASES = [signals_as_from_a_shell, full_device, closed_output, closed_input_and_errors,
         broken_pipe_ignored, broken_pipe_default, reader_leaves_mid_run, file_size_limit,
         progress_reader_gone, read_faults, regular_files,
         file_size_limit_mid_listing, full_file_system,
         fifo_without_writer, fifo_with_writer, socket_name, terminal_name, devices,
         changed_between_readings, replaced_by_fifo, non_blocking_streams,
         binary_garbage, nul_bytes, fifty_megabyte_line, ten_thousand_digits,
         thousand_digit_exponents, unusual_names, files_past_4_gib]
MEMORY_CASES = [memory_at_the_store, memory_at_the_read_block, memory_at_the_typed_name,
                memory_sweep_small, memory_sweep_large, limit_from_the_start]


def main():
    args = sys.argv[1:]
    if not args or args[0].startswith("-"):
        print(__doc__)
        return 2
    program = os.path.abspath(args[0])
    cases = CASES + ([] if "--no-memory-limits" in args[1:] else MEMORY_CASES)
    read_fault = None
    if "--read-fault" in args[1:]:
        read_fault = os.path.abspath(args[args.index("--read-fault") + 1])
    failed = 0
    for case in cases:
        with tempfile.TemporaryDirectory() as directory:
            c = Context(program, directory, read_fault)
            c.write("system", SYSTEM)
            try:
                case(c)
                print("ok: %s" % case.__name__)
            except (Failure, OSError, subprocess.SubprocessError) as failure:
                failed += 1
                print("FAILED: %s: %s" % (case.__name__, failure))
    print("%d passed, %d failed" % (len(cases) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
