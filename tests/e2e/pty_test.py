#!/usr/bin/env python3
"""Drives the program through a pseudo-terminal as a person would.

Each prompt must be on the screen before anything is typed: the test waits for it (with a timeout)
and only then types. The terminal turns every line feed the program writes into CR LF and echoes
what is typed.

usage: pty_test.py PROGRAM
"""

import os
import pty
import select
import signal
import sys
import tempfile
import time

TIMEOUT = 20.0  # seconds to wait for each expected piece of the screen

CLEARED = b"\r\n" * 25
PROMPT = b"\r\nInput filename: "
RESULT_LINES = [
    b"",
    b" +2.000000*X0 +1.000000*X1 =3.000000",
    b" +1.000000*X0 -1.000000*X1 =0.000000",
    b"",
    b" +2.000000*X0 +1.000000*X1 =3.000000",
    b" +0.000000*X0 -1.500000*X1 =-1.500000",
    b"",
    b" +2.000000*X0 +1.000000*X1 =3.000000",
    b" +1.000000*X0 -1.000000*X1 =0.000000",
    b"",
    b"3.000000\t3.000000",
    b"0.000000\t0.000000",
    b"",
    b"Result",
    b"X0 = 1.000000",
    b"X1 = 1.000000",
]


class Failure(Exception):
    pass


class Session:
    """The program running on the slave side of a pseudo-terminal."""

    running = []  # sessions whose program has not been waited for

    def __init__(self, program, directory, output=None):
        """output: a file for standard output instead of the terminal."""
        self.screen = b""
        self.finished = False
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.chdir(directory)
                if output is not None:
                    os.dup2(os.open(output, os.O_WRONLY | os.O_CREAT | os.O_TRUNC), 1)
                os.execv(program, [program])
            finally:
                os._exit(127)
        Session.running.append(self)

    def read_some(self, deadline):
        """Reads what is there; returns False at the end of the program's output."""
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            return True
        ready, _, _ = select.select([self.fd], [], [], remaining)
        if not ready:
            return True
        try:
            data = os.read(self.fd, 4096)
        except OSError:  # EIO: the slave side is closed
            return False
        if not data:
            return False
        self.screen += data
        return True

    def wait_for(self, text):
        """Waits until the screen ends with text, and checks nothing else came after it."""
        deadline = time.monotonic() + TIMEOUT
        while not self.screen.endswith(text):
            if time.monotonic() >= deadline:
                raise Failure("timed out waiting for %r; screen ends %r" % (text, self.screen[-200:]))
            if not self.read_some(deadline):
                raise Failure("output ended waiting for %r; screen ends %r" % (text, self.screen[-200:]))

    def type(self, text):
        os.write(self.fd, text)

    def read_to_end(self):
        deadline = time.monotonic() + TIMEOUT
        while self.read_some(deadline):
            if time.monotonic() >= deadline:
                raise Failure("timed out waiting for the end; screen ends %r" % self.screen[-200:])
        _, status = os.waitpid(self.pid, 0)
        self.finished = True
        os.close(self.fd)
        return os.waitstatus_to_exitcode(status)

    @staticmethod
    def end_all():
        """Ends the programs that a failed check left running."""
        for session in Session.running:
            if not session.finished:
                os.kill(session.pid, signal.SIGKILL)
                os.waitpid(session.pid, 0)
                os.close(session.fd)
        Session.running = []


def expect_equal(what, actual, expected):
    if actual != expected:
        raise Failure("%s:\n  expected %r\n  actual   %r" % (what, expected, actual))


def whole_run(program, directory):
    """A wrong name, then the right one, each typed once its prompt shows."""
    session = Session(program, directory)
    session.wait_for(PROMPT)
    expect_equal("screen before anything is typed", session.screen, CLEARED + PROMPT)
    session.type(b"nosuch\r")
    # The name that does not open gets its line, then the prompt again.
    wrong = b"nosuch\r\ngauss: cannot open 'nosuch': No such file or directory\r\n" + PROMPT
    session.wait_for(wrong)
    session.type(b"system\r")
    # The echo of the name and the output after it may come in one piece.
    status = session.read_to_end()
    echo = wrong + b"system\r\n"
    if echo not in session.screen:
        raise Failure("no echo of the name; screen ends %r" % session.screen[-200:])
    start = session.screen.index(echo) + len(echo)
    expect_equal("exit status", status, 0)
    lines = session.screen[start:].split(b"\r\n")
    expect_equal("last line end", lines[-1], b"")
    expect_equal("result lines", lines[:-1], RESULT_LINES)


def output_to_file(program, directory):
    """gauss > out.txt: the file gets the whole output; a short run writes nothing on the terminal."""
    output = os.path.join(directory, "out.txt")
    session = Session(program, directory, output)
    session.type(b"system\r")
    status = session.read_to_end()
    expect_equal("exit status", status, 0)
    expect_equal("screen", session.screen, b"system\r\n")
    with open(output, "rb") as f:
        expected = CLEARED.replace(b"\r", b"") + PROMPT.replace(b"\r", b"") + b"".join(
            line + b"\n" for line in RESULT_LINES)
        expect_equal("output file", f.read(), expected)


def end_of_input(program, directory):
    """End of input (Ctrl-D) at the prompt ends the run without another prompt."""
    session = Session(program, directory)
    session.wait_for(PROMPT)
    session.type(b"\x04")
    status = session.read_to_end()
    expect_equal("screen", session.screen, CLEARED + PROMPT)
    expect_equal("exit status", status, 2)


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = os.path.abspath(sys.argv[1])
    failed = 0
    with tempfile.TemporaryDirectory() as directory:
        with open(os.path.join(directory, "system"), "wb") as f:
            f.write(b"2 1 3\n1 -1 0\n")
        for test in (whole_run, output_to_file, end_of_input):
            try:
                test(program, directory)
                print("ok: %s" % test.__name__)
            except Failure as failure:
                failed = 1
                print("FAILED: %s: %s" % (test.__name__, failure))
            finally:
                Session.end_all()
    return failed


if __name__ == "__main__":
    sys.exit(main())
