"""The command line that the module's results are checked against, and the children the tests
start: the program always in its own defaults (none of this process's GAUSS_ settings), a
Python child finding the package this process imported."""

import os
import subprocess

import numpy

import gauss

PROGRAM = os.environ.get("GAUSS_PROGRAM", "gauss")


def program_env(threads=None):
    env = {k: v for k, v in os.environ.items() if not k.startswith("GAUSS_")}
    if threads:
        env["GAUSS_THREADS"] = str(threads)
    return env


def program_output(path, threads=None):
    p = subprocess.run([PROGRAM, path], env=program_env(threads), stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=120)
    return p.returncode, p.stdout


def started_program(path):
    """The program started on the file, its output a pipe."""
    return subprocess.Popen([PROGRAM, path], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                            env=program_env())


def python_child_env():
    return dict(os.environ, PYTHONPATH=os.path.dirname(os.path.dirname(gauss.__file__)))


def write_dominant_system(path, n):
    """A diagonally dominant system of n equations in small integers, one line each."""
    rng = numpy.random.default_rng(25)
    a = rng.integers(-9, 10, size=(n, n))
    a[numpy.arange(n), numpy.arange(n)] = 10 * n
    b = rng.integers(-99, 100, size=(n, 1))
    entries = numpy.hstack([a, b])
    low = entries.min()
    # Each entry's text looked up, not formatted: thousands of equations are written in seconds.
    words = numpy.array([str(v).encode() for v in range(low, entries.max() + 1)], dtype=object)
    with open(path, "wb") as f:
        for row in entries - low:
            f.write(b" ".join(words[row]) + b"\n")
