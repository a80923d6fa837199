#!/usr/bin/env python3
"""More threads never fail where one succeeds: for systems of 900 to 1300 equations (where the
listings, the elimination and the second reading each come close to the least room a run needs),
under `ulimit -v` set before the program starts, from just above the least limit a one-thread run
completes in to 3 MiB above it, every run on 3 and on 15 threads completes with the one-thread run's bytes
wherever that run completes; and any run that ends short of memory ends with status 255 after a
prefix of the output, never by a signal.

usage: thread_room_test.py PROGRAM
"""

import concurrent.futures
import os
import resource
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The same systems as the other sweeps, started as from a shell, and judged as they are.
from hostile_test import (  # noqa: E402
    Failure, as_from_a_shell, completed_under_limit, dominant_system, least)

TIMEOUT = 60.0  # seconds for any one run: a run that blocks fails, not the suite
SIZES = (900, 1000, 1100, 1200, 1300)
# Within a few KiB of the least limit one thread completes in, what decides is where the C
# library's heap happens to put a page, on one thread as on many; from 32 KiB above it on, the
# room a run needs is the program's own.
MARGINS_KIB = tuple(range(32, 3072, 128))
THREADS = ("3", "15")


def run(program, path, limit_kib, threads):
    """The run of the named file on `threads` threads under ulimit -v limit_kib (None: no limit),
    every signal at its default: (status, output, errors)."""
    def limit():
        if limit_kib is not None:
            resource.setrlimit(resource.RLIMIT_AS, (limit_kib * 1024, limit_kib * 1024))
    env = dict(os.environ)
    env.pop("GAUSS_THREADS", None)
    try:
        p = subprocess.run([program, "-q", "--threads", threads, path], stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           preexec_fn=as_from_a_shell(limit), env=env, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("%s, ulimit -v %s, %s threads: no end within %d s"
                      % (path, limit_kib, threads, TIMEOUT))
    return p.returncode, p.stdout, p.stderr


def check_size(program, directory, n):
    path = os.path.join(directory, "sys%d" % n)
    with open(path, "wb") as f:
        f.write(dominant_system(n, n))
    status, full, err = run(program, path, None, "1")
    if status != 0 or err:
        raise Failure("N=%d unlimited: status %d, errors %r" % (n, status, err[:200]))

    def outcome(limit_kib, threads):
        return completed_under_limit("N=%d, ulimit -v %d, %s threads" % (n, limit_kib, threads),
                                     run(program, path, limit_kib, threads), full, n)

    # The least limit a one-thread run completes in, to 16 KiB.
    low, high = 1024, 1 << 20
    if not outcome(high, "1"):
        raise Failure("N=%d does not complete on one thread under %d KiB" % (n, high))
    high = least(lambda limit: outcome(limit, "1"), low, high, 16)
    failures = []

    def at(margin):
        limit = high + margin
        if not outcome(limit, "1"):
            return
        for threads in THREADS:
            if not outcome(limit, threads):
                failures.append("N=%d, ulimit -v %d KiB (%+d): one thread completes, %s do not"
                                % (n, limit, margin, threads))

    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        for future in [pool.submit(at, m) for m in MARGINS_KIB]:
            future.result()
    if failures:
        raise Failure("\n  ".join(sorted(failures)))
    return high


def main():
    args = sys.argv[1:]
    if len(args) != 1 or args[0].startswith("-"):
        print(__doc__)
        return 2
    program = os.path.abspath(args[0])
    failed = 0
    with tempfile.TemporaryDirectory() as directory:
        for n in SIZES:
            try:
                lowest = check_size(program, directory, n)
                print("ok: N=%d (one thread completes from %d KiB)" % (n, lowest), flush=True)
            except (Failure, OSError, subprocess.SubprocessError) as failure:
                failed += 1
                print("FAILED: N=%d: %s" % (n, failure), flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
